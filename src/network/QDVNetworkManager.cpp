/*
 * Gives the program a method for each kind of server call and runs them through a single queue. A
 * method gets a request from its class, puts the caller's map into it as fields or file parts if
 * it takes one, and enqueue() adds the completion and the owner. When the request ends, the queue
 * calls requestDone() or requestWentWrong(), and both go on to report(), which runs the request's
 * own hook and then releases the owner. The retain in enqueue() and the release in report() are a
 * pair, so neither may change alone.
 */
#include "QDVNetworkManager.h"

#include "GetBaseRequest.h"
#include "NetworkQueue.h"
#include "NetworkThreadStop.h"
#include "PostBaseRequest.h"
#include "network/requests/ActiveList.h"
#include "network/requests/ActiveX.h"
#include "network/requests/Alipay.h"
#include "network/requests/AlipayInfo.h"
#include "network/requests/ForCode.h"
#include "network/requests/ForgetCode.h"
#include "network/requests/GetUnionid.h"
#include "network/requests/JiaList.h"
#include "network/requests/Jiabing.h"
#include "network/requests/Live.h"
#include "network/requests/Mima.h"
#include "network/requests/Money.h"
#include "network/requests/PhoneCode.h"
#include "network/requests/PostCodeMa.h"
#include "network/requests/ReMine.h"
#include "network/requests/Sanfang.h"
#include "network/requests/Shouji.h"
#include "network/requests/ShouruHistory.h"
#include "network/requests/TXMoney.h"
#include "network/requests/TXphone.h"
#include "network/requests/TixianHistory.h"
#include "network/requests/Tuison.h"
#include "network/requests/V5Collect.h"
#include "network/requests/V5CollectListX.h"
#include "network/requests/V5DelCol.h"
#include "network/requests/V5Index.h"
#include "network/requests/V5NoCollect.h"
#include "network/requests/V5dianZan.h"
#include "network/requests/V5edit.h"
#include "network/requests/V5fankui.h"
#include "network/requests/V5ping.h"
#include "network/requests/V5play.h"
#include "network/requests/V5resumX.h"
#include "network/requests/V5token.h"
#include "network/requests/Wang1.h"
#include "network/requests/Weixin.h"
#include "network/requests/Xfile.h"
#include "network/requests/YanCodeMa.h"
#include "network/requests/Z2loc.h"
#include "network/requests/Zhuce.h"
#include "network/requests/alipayList.h"
#include "network/requests/center.h"
#include "network/requests/collect.h"
#include "network/requests/deleteCollect.h"
#include "network/requests/deleteRe.h"
#include "network/requests/getBanner.h"
#include "network/requests/getJingxuan.h"
#include "network/requests/getPre.h"
#include "network/requests/getQuestion.h"
#include "network/requests/payPWD.h"
#include "network/requests/photofile.h"
#include "network/requests/postADD.h"
#include "network/requests/postBao.h"
#include "network/requests/postCancle.h"
#include "network/requests/postDel.h"
#include "network/requests/postVuser.h"
#include "network/requests/postZan.h"
#include "network/requests/question.h"
#include "network/requests/reComment.h"
#include "network/requests/yangMao.h"
#include "network/requests/yuyue.h"
#include "platform/core/PendingWork.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

// With info as the lowest level, replies logged by requestDone() are shown, while the debug lines
// of requestWentWrong() stay hidden until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcNetwork, "velmora.network", QtInfoMsg)

QDVNetworkManager *QDVNetworkManager::share()
{
    // Made on first use and kept for the life of the process, like the queue it runs.
    static QDVNetworkManager *manager = [] {
        // The initialiser of a function's static variable runs once, even if two threads come here
        // together, so there is one manager and it is registered once.
        auto *made = new QDVNetworkManager;
        stopNetworkThreadWithApplication(made->networkQueue()->networkAccessManager());
        return made;
    }();
    return manager;
}

QDVNetworkManager::QDVNetworkManager()
    : m_networkQueue(new NetworkQueue(this))
{
    // Four requests run at a time; a fifth call waits until one of them has ended.
    m_networkQueue->setMaxConcurrentOperationCount(4);
    // The notifications are set before go(), so no request can end unreported. Capturing this is
    // sound because the queue is a child of this object and goes with it.
    m_networkQueue->requestDidFinish = [this](HttpRequest *r) {
        requestDone(r);
    };
    m_networkQueue->requestDidFail = [this](HttpRequest *r) {
        requestWentWrong(r);
    };
    m_networkQueue->queueDidFinish = [this] {
        queueFinished();
    };
    m_networkQueue->go();
}

// A template so that the request keeps its own type: setTvData() is not part of HttpRequest, which
// is the type the queue works with.
template<class Request>
void QDVNetworkManager::enqueue(Request *request, QDVCallBack callBack, QObject *owner)
{
    request->setOwner(owner);
    QPointer<QObject> guard(owner);
    // Remembered apart from the guard, since a null guard alone is ambiguous. With no owner given,
    // the completion runs in any case; with an owner that has died meanwhile, the result is
    // dropped.
    const bool hadOwner = owner != nullptr;
    request->setTvData(
        [callBack = std::move(callBack), guard, hadOwner](const QVariant &result, bool success) {
            if (!callBack || (hadOwner && !guard))
                return;
            callBack(result, success);
        });
    // Retained before queueing, because addOperation() may start the request and see it fail
    // before it returns; the release in report() would then come ahead of the retain.
    if (owner)
        platform::PendingWork::instance().retain(owner);
    m_networkQueue->addOperation(request);
}

void QDVNetworkManager::requestDone(HttpRequest *request)
{
    // Every reply, whole, on the console at the default level.
    qCInfo(lcNetwork).noquote() << "RequestDone:" << request->responseString();
    // When the line above was logged, the reply is already decoded, and responseString() hands
    // hooks that ask for it the kept text.
    report(request, false);
}

void QDVNetworkManager::requestWentWrong(HttpRequest *request)
{
    qCDebug(lcNetwork).noquote() << "RequestWentWrong:" << request->url().toString()
                                 << request->error();
    report(request, true);
}

void QDVNetworkManager::report(HttpRequest *request, bool failed)
{
    // The flag speaks of transport only: a 404 or 500 reply arrives with failed false and goes to
    // processResponse().
    if (failed)
        request->processWrong();
    else
        request->processResponse();
    // Released only after the completion ran, so the navigation stack keeps the screen
    // until then; a screen deleted by other means is not touched.
    if (QObject *owner = request->owner())
        platform::PendingWork::instance().release(owner);
}

// Called each time the queue runs empty, which can happen many times in one run of the program.
void QDVNetworkManager::queueFinished() { }

void QDVNetworkManager::enqueueWithFields(PostBaseRequest *request, const QVariantMap &dic,
                                          QDVCallBack callBack, QObject *owner)
{
    // The fields go in before enqueue(), since a free queue starts the request, and with it the
    // making of the body, at once.
    setFields(request, dic);
    enqueue(request, std::move(callBack), owner);
}

void QDVNetworkManager::setFields(PostBaseRequest *request, const QVariantMap &dic)
{
    // A QVariantMap is ordered by key, so fields are set in key order and not in the order the
    // caller inserted them: b then a is set as a then b.
    for (auto it = dic.cbegin(); it != dic.cend(); ++it)
        request->setPostValue(it.key(), it.value());
}

// Sends the "file" entry as a file part and the rest as text fields. A map with name "x" and file
// "/tmp/a.jpg" gives one field called name and one part called file.
void QDVNetworkManager::setFieldsWithFile(PostBaseRequest *request, const QVariantMap &dic)
{
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        if (it.key() == QLatin1String("file")) {
            const QString path = it.value().toString();
            if (!path.isEmpty())
                request->setFile(path, it.key());
            // Outside the path test on purpose: an empty path must not fall through and go out as
            // an empty text field called file.
            continue;
        }
        request->setPostValue(it.key(), it.value());
    }
}

// Works like setFieldsWithFile(), but for the keys "images" and "voice", and it also looks at the
// disk.
void QDVNetworkManager::setFieldsWithExistingFiles(PostBaseRequest *request, const QVariantMap &dic)
{
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        if (it.key() == QLatin1String("images") || it.key() == QLatin1String("voice")) {
            const QString path = it.value().toString();
            // isFile() is false for a missing path and for a directory. Such an entry is left out,
            // and the other entries are still sent.
            if (!path.isEmpty() && QFileInfo(path).isFile())
                request->setFile(path, it.key());
            continue;
        }
        request->setPostValue(it.key(), it.value());
    }
}

// Expects "images" to be a list of paths and gives each one a part under the same name, so three
// paths make three parts called images[]. Without that key the list is empty and the loop adds
// nothing.
void QDVNetworkManager::setFileParts(PostBaseRequest *request, const QVariantMap &dic)
{
    // File parts only: any other key, "data" included, is not sent.
    for (const QVariant &path : dic.value(QStringLiteral("images")).toList())
        request->addFile(path.toString(), QStringLiteral("images[]"));
    if (dic.contains(QStringLiteral("voice")))
        request->setFile(dic.value(QStringLiteral("voice")).toString(), QStringLiteral("voice"));
}

// The pattern for calls that take a map: enqueueWithFields() turns each entry of dic into one text
// field. Such a call opens no file, so a "file" entry would go out as the path's text.
void QDVNetworkManager::otherLog(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Sanfang::request(), dic, std::move(callBack), owner);
}

// The pattern for calls that take a text: requestByStr() of the request class gets str unchanged
// and returns a request ready to queue. What str has to look like is therefore settled in that
// class, not here.
void QDVNetworkManager::getUnionid(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::GetUnionid::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::phoneLog(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Shouji::request(), dic, std::move(callBack), owner);
}

// Keys and values are passed on as they stand; none is checked, renamed or added on this level.
void QDVNetworkManager::postCode(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::PostCodeMa::request(), dic, std::move(callBack), owner);
}

// The request is held in a variable because the setter that knows about files has to run between
// making and queueing it.
void QDVNetworkManager::zhuce(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    auto *request = requests::Zhuce::request();
    setFieldsWithFile(request, dic);
    enqueue(request, std::move(callBack), owner);
}

// YanCodeMa is a class apart from the PostCodeMa of postCode(), so a change to one leaves the
// other call as it was.
void QDVNetworkManager::yanCode(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::YanCodeMa::request(), dic, std::move(callBack), owner);
}

// Queues Wang1, while forgetCode() queues ForCode and forgetAlipayCode() queues ForgetCode. Look
// at the class, not the method name, to find the request behind each.
void QDVNetworkManager::wangjiMima(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Wang1::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::putToken(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::V5token::request(), dic, std::move(callBack), owner);
}

// Inside this method the bare name Z2loc means the method itself, so the class has to be named
// through its namespace. The same holds for V5Index().
void QDVNetworkManager::Z2loc(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::Z2loc::requestByStr(str), std::move(callBack), owner);
}

// Here "images" is a list of paths; in V3postQuestion() the same key holds a single path.
void QDVNetworkManager::tupianFiles(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    auto *request = requests::photofile::request();
    setFileParts(request, dic);
    enqueue(request, std::move(callBack), owner);
}

void QDVNetworkManager::tuisong(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Tuison::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V5Index(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::V5Index::requestByStr(str), std::move(callBack), owner);
}

// The request class is V5ping, without the X of the method.
void QDVNetworkManager::V5pingX(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::V5ping::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::V5postCollect(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::V5Collect::request(), dic, std::move(callBack), owner);
}

// Differs from V5postCollect() in the request class alone; the choice between the two is made by
// calling the right method, not by an entry in dic.
void QDVNetworkManager::V5postNoCollect(const QVariantMap &dic, QDVCallBack callBack,
                                        QObject *owner)
{
    enqueueWithFields(requests::V5NoCollect::request(), dic, std::move(callBack), owner);
}

// The prefix matters: this queues V5dianZan, while V3postZan() queues postZan.
void QDVNetworkManager::V5zan(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::V5dianZan::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V5resume(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::V5resumX::request(), dic, std::move(callBack), owner);
}

// Takes a text, unlike V5postCollect(), which takes a map, so the two cannot be swapped by
// changing the name only.
void QDVNetworkManager::V5collectXX(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::V5CollectListX::requestByStr(str), std::move(callBack), owner);
}

// Queues V5DelCol, a different class from the V5NoCollect of V5postNoCollect().
void QDVNetworkManager::V5delCollect(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::V5DelCol::request(), dic, std::move(callBack), owner);
}

// The request behind this call is V5play.
void QDVNetworkManager::V5zhibo(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::V5play::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::V5fan(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::V5fankui::request(), dic, std::move(callBack), owner);
}

// With no "file" entry, or with an empty path, only the text fields go out, so a caller without a
// file need not build a different map.
void QDVNetworkManager::V5postEdit(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    auto *request = requests::V5edit::request();
    setFieldsWithFile(request, dic);
    enqueue(request, std::move(callBack), owner);
}

void QDVNetworkManager::V3getBanner(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::getBanner::requestByStr(str), std::move(callBack), owner);
}

// The class is getJingxuan; V5Index() has a class of its own and shares nothing with this call but
// the queue.
void QDVNetworkManager::V3getIndex(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::getJingxuan::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::V3getPre(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::getPre::requestByStr(str), std::move(callBack), owner);
}

// Queues postBao; V3postDown() has the same shape and queues postCancle.
void QDVNetworkManager::V3postEnroll(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::postBao::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3postDown(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::postCancle::request(), dic, std::move(callBack), owner);
}

// Requests start in the order they were added, but up to four overlap, so their results may come
// in another order. A call that needs an earlier result belongs in that call's completion.
void QDVNetworkManager::V3getQuestionList(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::getQuestion::requestByStr(str), std::move(callBack), owner);
}

// Uses the setter that checks the disk, so a path whose file is gone drops out and the question's
// other entries still go. "images" is read as one path: a QVariantList becomes an empty string
// there and adds no part.
void QDVNetworkManager::V3postQuestion(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    auto *request = requests::question::request();
    setFieldsWithExistingFiles(request, dic);
    enqueue(request, std::move(callBack), owner);
}

// Queues postADD; its counterpart V3postDelCollect() queues postDel with the same handling of the
// map.
void QDVNetworkManager::V3postAddCollect(const QVariantMap &dic, QDVCallBack callBack,
                                         QObject *owner)
{
    enqueueWithFields(requests::postADD::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3postDelCollect(const QVariantMap &dic, QDVCallBack callBack,
                                         QObject *owner)
{
    enqueueWithFields(requests::postDel::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3postZan(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::postZan::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3postGuest(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::postVuser::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3postCenter(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::center::request(), dic, std::move(callBack), owner);
}

// Only the exact key "file" is taken as a path. The comparison minds case, so "File" would be sent
// as a text field.
void QDVNetworkManager::V3xinxiFile(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    auto *request = requests::Xfile::request();
    setFieldsWithFile(request, dic);
    enqueue(request, std::move(callBack), owner);
}

void QDVNetworkManager::V3getCollect(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::collect::requestByStr(str), std::move(callBack), owner);
}

// Queues deleteCollect, whereas V3postDelCollect() queues postDel. Check which of the two a screen
// calls before changing either class.
void QDVNetworkManager::V3postCollect(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::deleteCollect::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3LiveDetail(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::Live::requestByStr(str), std::move(callBack), owner);
}

// The request class is Jiabing; V3JBList() goes to JiaList.
void QDVNetworkManager::V3Jiaming(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::Jiabing::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::V3JBList(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::JiaList::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::V3ActiveList(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::ActiveList::requestByStr(str), std::move(callBack), owner);
}

// ActiveX and the ActiveList of V3ActiveList() are separate classes, so each one may expect its
// own form of str.
void QDVNetworkManager::V3ActiveX(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::ActiveX::requestByStr(str), std::move(callBack), owner);
}

void QDVNetworkManager::V3recommonMine(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::ReMine::requestByStr(str), std::move(callBack), owner);
}

// Takes a text and no map, so whatever is to be sent must already be in str, in the form that
// reComment expects.
void QDVNetworkManager::V3sendcomment(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::reComment::requestByStr(str), std::move(callBack), owner);
}

// Goes through form fields, unlike V3sendcomment(), which has only its text.
void QDVNetworkManager::V3postDelComment(const QVariantMap &dic, QDVCallBack callBack,
                                         QObject *owner)
{
    enqueueWithFields(requests::deleteRe::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3yuyue(const QString &str, QDVCallBack callBack, QObject *owner)
{
    enqueue(requests::yuyue::requestByStr(str), std::move(callBack), owner);
}

// Sends form fields in spite of the get in its name, as do getTixian(), getShouru(),
// getZhifuList() and getPhoneCode().
void QDVNetworkManager::getMoney(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Money::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::getTixian(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::TixianHistory::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::getShouru(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::ShouruHistory::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::getZhifuList(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::alipayList::request(), dic, std::move(callBack), owner);
}

// A completion may itself make the next call. That request joins the end of the queue, behind
// those already waiting.
void QDVNetworkManager::getPhoneCode(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::PhoneCode::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::forgetCode(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::ForCode::request(), dic, std::move(callBack), owner);
}

// Queues payPWD, while yanzhengPwd() queues Mima; the two share no code on this level.
void QDVNetworkManager::setPWD(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::payPWD::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::yanzhengshouji(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::TXphone::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::yanzhengPwd(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Mima::request(), dic, std::move(callBack), owner);
}

// The queue neither merges nor repeats requests. Two calls with the same map send two requests,
// possibly at the same time, so a caller that must send only once has to hold back the second call
// itself.
void QDVNetworkManager::tixianMoney(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::TXMoney::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::bindAlipay(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::AlipayInfo::request(), dic, std::move(callBack), owner);
}

// The method and its class ForgetCode differ in name; the similar forgetCode() uses ForCode.
void QDVNetworkManager::forgetAlipayCode(const QVariantMap &dic, QDVCallBack callBack,
                                         QObject *owner)
{
    enqueueWithFields(requests::ForgetCode::request(), dic, std::move(callBack), owner);
}

void QDVNetworkManager::V3postYang(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::yangMao::request(), dic, std::move(callBack), owner);
}

// Pass the screen as owner whenever the completion uses it: the guard in enqueue() then drops a
// result that comes after the screen is gone, while without an owner the completion would still
// run.
void QDVNetworkManager::V3Weixin(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Weixin::request(), dic, std::move(callBack), owner);
}

// Queues Alipay; the neighbouring bindAlipay() and getZhifuList() use AlipayInfo and alipayList.
void QDVNetworkManager::V3Alipay(const QVariantMap &dic, QDVCallBack callBack, QObject *owner)
{
    enqueueWithFields(requests::Alipay::request(), dic, std::move(callBack), owner);
}
