// The account's calls: sign-in by phone or through an outside platform, registration and
// password reset by code, the push token, the profile and its edits, and feedback.

#include "DemoServer.h"

#include "DemoReplies.h"

#include <QUrlQuery>

namespace demo {

using namespace replies;

// Shared by phoneLogin, platformLogin and profileInfo, so a changed key reaches all three replies.
// The second parameter has no name because nothing here needs the server's address: `headportrait`
// goes out just as the store holds it. The id is sent as text, and the host flag is worked out
// anew for each reply.
QVariantMap DemoServer::profile(const DemoStore::User &user, const QString &) const
{
    return {{"user_id", QString::number(user.id)},
            {"nickname", user.nickname},
            {"headportrait", user.headportrait},
            {"label", user.label},
            {"is_v", hostFlag(user.id)}};
}

// The flag comes from the store's host applications at the moment of asking, not from the user
// record. profile and profileEdit both take it from here, so their replies agree.
QString DemoServer::hostFlag(qint64 user) const
{
    return yes(m_store->hostApplications().isHost(user));
}

HttpResponse DemoServer::phoneLogin(const WireRequest &r)
{
    // The order matters: the lock is tested before the password, so a locked user is refused
    // without another try being counted. An unknown phone has no user id to count tries under and
    // skips the lock.
    const QString phone = r.arg("phone_number");
    const auto user = m_store->userByPhone(phone);
    // Wrong passwords lock sign-in for a while, the right one included, as they lock the
    // wallet's password check.
    if (user && locked(m_signInTries, user->id))
        return fail(5003, QStringLiteral("密码错误次数过多，请稍后再试"));
    // The `||` keeps countTry from running without a user, whose id it needs. An unknown phone and
    // a wrong password get the same answer.
    if (!user
        || !countTry(m_signInTries, user->id, m_store->checkPassword(phone, r.arg("password"))))
        return fail(5003, QStringLiteral("手机号或密码错误"));
    return ok(5002, QStringLiteral("登录成功"), profile(*user, base(r)));
}

HttpResponse DemoServer::platformLogin(const WireRequest &r)
{
    // An account is named by the pair of platform and openid, so both must be present. A known
    // pair is answered 3003, a newly created one 3002, both with the same profile.
    const QString platform = r.arg("three_name");
    const QString openid = r.arg("three_openid");
    if (platform.isEmpty() || openid.isEmpty())
        return fail(3001, QStringLiteral("缺少账号信息"));
    // A known account returns before the name and picture in the request are looked at, so signing
    // in again leaves the stored ones as they are.
    if (const auto user = m_store->userByPlatform(platform, openid))
        return ok(3003, QStringLiteral("登录成功"), profile(*user, base(r)));
    if (auto refused = overLong(3001,
                                {{platform, "平台", maxAccountLength},
                                 {openid, "openid", maxAccountLength * 2},
                                 {r.arg("three_headpic"), "头像地址", maxAddressLength}}))
        return *refused;
    // Unlike registration, which refuses an overlong nickname, this cuts it to the limit; that is
    // why the nickname is missing from the length checks above.
    const QString nickname = r.arg("three_nickname").left(maxNicknameLength);
    const qint64 id = m_store->createPlatformUser(
        platform, openid, nickname.isEmpty() ? QStringLiteral("新用户") : nickname,
        r.arg("three_headpic"));
    // Creation yields only an id while the profile needs the whole record, so it is read back. An
    // id without a record is answered as a failed registration.
    const auto user = m_store->user(id);
    if (!user)
        return fail(3001, QStringLiteral("注册失败"));
    return ok(3002, QStringLiteral("登录成功"), profile(*user, base(r)));
}

HttpResponse DemoServer::chatUserInfo(const WireRequest &r)
{
    // The openid is read from the address's query, and the reply is built as a bare object instead
    // of through `ok` and `fail`. The unionid is derived, so one openid gets the same one each
    // time: `abc` gives `demo-union-abc`.
    const QUrlQuery query(QString::fromUtf8(r.rawQuery));
    const QString openid = query.queryItemValue(QStringLiteral("openid"));
    if (openid.isEmpty())
        return HttpResponse::json(QVariantMap {{"errcode", 40003}, {"errmsg", "invalid openid"}});
    return HttpResponse::json(QVariantMap {{"openid", openid},
                                           {"unionid", QStringLiteral("demo-union-") + openid},
                                           {"nickname", QStringLiteral("微信用户")},
                                           {"headimgurl", QString()}});
}

HttpResponse DemoServer::registrationCode(const WireRequest &r)
{
    // The checks run from the form of the number to the store, and the code is sent last, so a
    // refused phone causes no sending.
    const QString phone = r.arg("phone_number");
    if (phone.isEmpty())
        return fail(3001, QStringLiteral("请输入手机号"));
    if (!isDigits(phone, 11))
        return fail(3001, QStringLiteral("手机号不正确"));
    if (m_store->userByPhone(phone))
        return fail(3001, QStringLiteral("该手机号已注册"));
    // The purpose text must be the one registration hands to takeCode. Password reset uses
    // another, and changing one side alone would leave the sent codes unmatched.
    if (!sendCode(phone, QStringLiteral("注册")))
        return fail(3001, QStringLiteral("验证码发送过于频繁，请稍后再试"));
    return ok(3002, QStringLiteral("验证码已发送"));
}

HttpResponse DemoServer::registration(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    const QString password = r.arg("password");
    // Six is the minimum in passwordReset too; the two must change together.
    if (phone.isEmpty() || password.size() < 6)
        return fail(4005, QStringLiteral("请填写正确信息"));
    // registrationCode has tested this already, but the phone may have been registered since the
    // code went out.
    if (m_store->userByPhone(phone))
        return fail(4001, QStringLiteral("该手机号已注册"));
    // Checked before the code is used up, so that the user may correct it and send again.
    QString nickname = r.arg("nickname").trimmed();
    if (auto refused = overLong(4005, {{nickname, "昵称", maxNicknameLength}}))
        return *refused;
    if (const CodeCheck check = takeCode(phone, QStringLiteral("注册"), r.arg("code"));
        check != CodeCheck::Taken)
        return fail(4003, codeRefusal(check));
    // A phone ending in 1234 gets the name 用户1234. This comes after trimming, so a nickname of
    // blanks gets it too.
    if (nickname.isEmpty())
        nickname = QStringLiteral("用户") + phone.right(4);
    // Saved only after the code was accepted, so a refused code leaves no picture behind.
    // Registration goes on with an empty result, whereas profileEdit treats that as a failure.
    const QString head = saveUpload(r, QStringLiteral("head"));
    const qint64 id = m_store->createUser(phone, password, nickname, head);
    if (!id)
        return fail(4005, QStringLiteral("注册失败"));
    return ok(4004, QStringLiteral("注册成功"), QVariantMap {{"user_id", QString::number(id)}});
}

HttpResponse DemoServer::resetCode(const WireRequest &r)
{
    // The reverse of registrationCode's condition: here the phone must already belong to an
    // account.
    const QString phone = r.arg("phone_number");
    if (!m_store->userByPhone(phone))
        return fail(4001, QStringLiteral("该手机号未注册"));
    if (!sendCode(phone, QStringLiteral("找回密码")))
        return fail(4001, QStringLiteral("验证码发送过于频繁，请稍后再试"));
    return ok(4002, QStringLiteral("验证码已发送"));
}

HttpResponse DemoServer::passwordReset(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    const auto user = m_store->userByPhone(phone);
    if (!user)
        return fail(6001, QStringLiteral("该手机号未注册"));
    // Tested before takeCode, so a password that is too short does not cost the user the code.
    if (r.arg("password").size() < 6)
        return fail(6005, QStringLiteral("密码至少6位"));
    if (const CodeCheck check = takeCode(phone, QStringLiteral("找回密码"), r.arg("code"));
        check != CodeCheck::Taken)
        return fail(6003, codeRefusal(check));
    if (!m_store->setPassword(user->id, r.arg("password")))
        return fail(6005, QStringLiteral("修改失败"));
    // The phone just proved opens a sign-in that wrong passwords had locked.
    m_signInTries.remove(user->id);
    return ok(6004, QStringLiteral("修改成功"),
              QVariantMap {{"user_id", QString::number(user->id)}});
}

HttpResponse DemoServer::pushToken(const WireRequest &r)
{
    const QString token = r.arg("token");
    if (token.isEmpty())
        return fail(2201, QStringLiteral("缺少token"));
    // Only the token is required; a missing imei passes, and both are held to the same length.
    const QString imei = r.field(QStringLiteral("imei"));
    // The application sends its device token as the imei as well.
    if (auto refused
        = overLong(2201, {{token, "token", maxTokenLength}, {imei, "imei", maxTokenLength}}))
        return *refused;
    m_store->saveToken(userIdOf(r.arg("user_id")), token, imei);
    return ok(2202, QStringLiteral("上传成功"));
}

HttpResponse DemoServer::feedback(const WireRequest &r)
{
    const QString content = r.arg("content");
    // Trimming serves this test alone: the text is measured and stored with its outer blanks. Here
    // the success code, 1901, is the lower of the pair.
    if (content.trimmed().isEmpty())
        return fail(1902, QStringLiteral("内容不能为空"));
    if (auto refused = overLong(1902, {{content, "反馈内容", maxFeedbackLength}}))
        return *refused;
    if (!m_store->addFeedback(userIdOf(r.arg("user_id")), content))
        return fail(1902, QStringLiteral("提交失败"));
    return ok(1901, QStringLiteral("感谢您的反馈"));
}

HttpResponse DemoServer::profileEdit(const WireRequest &r)
{
    // The user centre's editors always send `label`; the tab-bar screens never do.
    const bool centre = r.hasArg("label");
    // Zero means nobody is signed in. From here on each answer picks its code by `centre`, because
    // the two groups of screens expect different numbers for the same edit.
    const qint64 user = signedIn(r);
    if (!user)
        return fail(centre ? 8001 : 2601, QStringLiteral("请先登录"));
    const QString type = r.arg("type");
    if (type == QLatin1String("nickname")) {
        // Trimmed before the tests, so a name of blanks counts as empty and the stored name has no
        // outer blanks.
        const QString nickname = r.arg("nickname").trimmed();
        if (nickname.isEmpty() || nickname.size() > maxNicknameLength)
            return fail(centre ? 8001 : 2601, QStringLiteral("昵称不合适"));
        m_store->updateUser(user, "nickname", nickname);
        // The mine tab takes the host flag from the reply as well as from the profile.
        if (centre)
            return ok(8002, QStringLiteral("修改成功"));
        return ok(2603, QStringLiteral("修改成功"), QVariantMap {{"is_v", hostFlag(user)}});
    }
    // An empty label is accepted and clears the signature. Without the `label` argument there is
    // nothing to store, so such a request falls through to the refusal at the end.
    if (type == QLatin1String("label") && centre) {
        if (auto refused = overLong(8001, {{r.arg("label"), "签名", maxLabelLength}}))
            return *refused;
        m_store->updateUser(user, "label", r.arg("label"));
        return ok(8004, QStringLiteral("修改成功"));
    }
    if (type == QLatin1String("headportrait")) {
        QString refusal;
        // An empty result means failure. `refusal` may then hold the reason, and the general text
        // is used when it does not.
        const QString head = saveUpload(r, QStringLiteral("head"), &refusal);
        if (head.isEmpty())
            return fail(centre ? 8005 : 2601,
                        refusal.isEmpty() ? QStringLiteral("头像上传失败") : refusal);
        m_store->updateUser(user, "headportrait", head);
        QVariantMap info {{"headportrait", head}};
        if (!centre)
            info.insert(QStringLiteral("is_v"), hostFlag(user));
        return ok(centre ? 8006 : 2606, QStringLiteral("修改成功"), info);
    }
    return fail(centre ? 8001 : 2601, QStringLiteral("未知的修改"));
}

HttpResponse DemoServer::profileInfo(const WireRequest &r)
{
    // The profile asked for is named by `current_id`, not by the sign-in. An id of 0 is answered
    // as an unknown user without asking the store.
    const qint64 id = userIdOf(r.arg("current_id"));
    const auto user = id ? m_store->user(id) : std::nullopt;
    if (!user)
        return fail(7002, QStringLiteral("用户不存在"));
    return ok(7001, QString(), profile(*user, base(r)));
}

} // namespace demo
