/*
 * Declares the one object through which screens call the server, so request building, queueing and
 * reporting stay in one place. A public call takes its parameters, a completion and an owner, and
 * the private helpers below carry all three to the shared queue. The outcome arrives through the
 * completion, since the calls return nothing. Code that needs one call's result for the next must
 * therefore start the second call inside the first completion.
 */
#pragma once

#include "QDVCallBack.h"

#include <QObject>
#include <QVariantMap>

// Forward declarations are enough while only pointers appear here. A source that calls into a
// request or the queue, or passes a derived request as a `PostBaseRequest *`, must include the
// full header.
class HttpRequest;
class NetworkQueue;
class PostBaseRequest;

// The one road from a screen to the server. Each call method makes one request of the
// call's request class, queues it and returns at once; the completion runs later on the GUI
// thread, at most once. A POST call takes the form fields (as a rule only "data", the
// scrambled JSON of the parameters), a GET call the plain query text, which the request
// class encodes into the address.
//
// `owner` is the screen that makes the call. It is kept from being deleted by the
// navigation stack until the call has reported, and a completion never runs once the owner
// is gone by other means.
class QDVNetworkManager : public QObject
{
    Q_OBJECT
public:
    // The constructor is private, so other code reaches the manager through here. The pointer is
    // borrowed: a caller must not delete it, because the other screens use the same object.
    static QDVNetworkManager *share();

    // Ownership stays with the manager's side. The `const` covers only the pointer member, so a
    // caller can still change the queue itself, and that affects requests made by other screens.
    NetworkQueue *networkQueue() const { return m_networkQueue; }

    // Sign-in, account and push token.
    void otherLog(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void getUnionid(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // The last two arguments are optional: `phoneLog(dic)` sends without a completion. To name an
    // owner but no completion, the middle argument must be written out, as in `phoneLog(dic, {},
    // this)`.
    void phoneLog(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void postCode(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void zhuce(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void yanCode(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void wangjiMima(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // Takes a map, so this is a form POST and not an HTTP PUT, despite the name.
    void putToken(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void Z2loc(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void tupianFiles(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void tuisong(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);

    // Home feed, video page, collections, feedback and profile edits.
    void V5Index(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // Pass the query text as it reads, for example `id=5`. Encoding it beforehand would encode it
    // twice.
    void V5pingX(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // The completion receives a value and a success flag. Test the flag before using the value: a
    // reply rule passes false with the timeout text after a lost connection, where a success may
    // carry a map or list.
    void V5postCollect(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V5postNoCollect(const QVariantMap &dic, QDVCallBack callBack = {},
                         QObject *owner = nullptr);
    void V5zan(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // With a null owner nothing ties the completion to a screen's life, so such a completion must
    // not capture a screen or widget that could be gone when the reply arrives.
    void V5resume(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V5collectXX(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V5delCollect(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V5zhibo(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V5fan(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V5postEdit(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);

    // Tab-bar content, live and community screens.
    void V3getBanner(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3getIndex(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3getPre(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // Because the completion is skipped when the owner is gone, work that must happen in every
    // case, such as releasing something shared, does not belong in it.
    void V3postEnroll(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3postDown(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3getQuestionList(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3postQuestion(const QVariantMap &dic, QDVCallBack callBack = {},
                        QObject *owner = nullptr);
    void V3postAddCollect(const QVariantMap &dic, QDVCallBack callBack = {},
                          QObject *owner = nullptr);
    void V3postDelCollect(const QVariantMap &dic, QDVCallBack callBack = {},
                          QObject *owner = nullptr);
    void V3postZan(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3postGuest(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3postCenter(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3xinxiFile(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3getCollect(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3postCollect(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3LiveDetail(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3Jiaming(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3JBList(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3ActiveList(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3ActiveX(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3recommonMine(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // Takes query text, so it travels as a GET with its content in the address, unlike the calls
    // here that take a map.
    void V3sendcomment(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3postDelComment(const QVariantMap &dic, QDVCallBack callBack = {},
                          QObject *owner = nullptr);
    void V3yuyue(const QString &str, QDVCallBack callBack = {}, QObject *owner = nullptr);

    // Wallet and payments.
    void getMoney(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    // The `get` in these wallet names says nothing about the HTTP method: every call in this group
    // takes a map and is a form POST.
    void getTixian(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void getShouru(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void getZhifuList(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void getPhoneCode(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void forgetCode(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void setPWD(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void yanzhengshouji(const QVariantMap &dic, QDVCallBack callBack = {},
                        QObject *owner = nullptr);
    void yanzhengPwd(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void tixianMoney(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void bindAlipay(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void forgetAlipayCode(const QVariantMap &dic, QDVCallBack callBack = {},
                          QObject *owner = nullptr);
    void V3postYang(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3Weixin(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);
    void V3Alipay(const QVariantMap &dic, QDVCallBack callBack = {}, QObject *owner = nullptr);

private:
    // Private so that no second manager, with a queue of its own, can be created outside this
    // class.
    QDVNetworkManager();

    // These handlers are ordinary members, not declared as slots, so a connection must use the
    // member-pointer form; the string-based `SLOT()` form would not find them.
    void requestDone(HttpRequest *request);
    void requestWentWrong(HttpRequest *request);
    void queueFinished();
    // The flag lets one method serve both outcomes of a request.
    void report(HttpRequest *request, bool failed);

    // Only declared here, so the definition must be visible wherever a new request type is used
    // with it, or linking fails.
    template<class Request> void enqueue(Request *request, QDVCallBack callBack, QObject *owner);
    // Sends every entry of `dic` as a form field.
    void enqueueWithFields(PostBaseRequest *request, const QVariantMap &dic, QDVCallBack callBack,
                           QObject *owner);
    // This and the next three helpers are static: they work on the request they are given and have
    // no access to the queue. Fields and files must be in place before the request is queued,
    // because sending may begin from then on.
    static void setFields(PostBaseRequest *request, const QVariantMap &dic);
    static void setFieldsWithFile(PostBaseRequest *request, const QVariantMap &dic);
    static void setFieldsWithExistingFiles(PostBaseRequest *request, const QVariantMap &dic);
    static void setFileParts(PostBaseRequest *request, const QVariantMap &dic);

    // Has no initializer here, so the constructor must set it before `networkQueue()` or any call
    // reads it.
    NetworkQueue *m_networkQueue;
};
