// The wallet: its balance and histories, bound payee accounts, the withdrawal password and
// withdrawals, each step allowed only by the proof made just before it.

#include "DemoServer.h"

#include "DemoReplies.h"

#include "common/QDVText.h"

#include <QDateTime>
#include <algorithm>

namespace demo {

using namespace replies;

namespace {

constexpr qint64 minimumWithdrawal = 1000;
// How long a proved identity allows a new withdrawal password.
constexpr qint64 identityWindowSecs = 30 * 60;

// Wool in yuan, 100 to the yuan, as the shortest decimal text: 8000 is "80", 7050 "70.5".
QString yuan(qint64 wool)
{
    const QString sign = wool < 0 ? QStringLiteral("-") : QString();
    const quint64 magnitude = wool < 0 ? quint64(0) - quint64(wool) : quint64(wool);
    QString text = sign + QString::number(magnitude / 100);
    const quint64 cents = magnitude % 100;
    if (cents % 10)
        text += QStringLiteral(".%1").arg(cents, 2, 10, QLatin1Char('0'));
    else if (cents)
        text += QStringLiteral(".%1").arg(cents / 10);
    return text;
}

// A payee name is a person's: not blank, and of assigned, printable characters. A control
// or format character, a line or paragraph separator, a private-use character or a lone
// surrogate (which the store would keep as "?", so that no later check could match the name)
// makes none.
bool isPersonName(const QString &name)
{
    if (name.trimmed().isEmpty() || !QStringView(name).isValidUtf16())
        return false;
    const QList<uint> points = name.toUcs4();
    return std::none_of(points.cbegin(), points.cend(), [](uint point) {
        switch (QChar::category(char32_t(point))) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
        }
    });
}

QString dateText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

qint64 DemoServer::walletNow() const
{
    return m_walletClock ? m_walletClock() : QDateTime::currentSecsSinceEpoch();
}

std::optional<DemoServer::Proof> DemoServer::takeProof(QHash<qint64, Proof> &proofs, qint64 user)
{
    const auto it = proofs.constFind(user);
    if (it == proofs.constEnd())
        return std::nullopt;
    const Proof proof = it.value();
    proofs.erase(it);
    const qint64 age = walletNow() - proof.at;
    if (age < 0 || age > proofWindowSecs)
        return std::nullopt;
    return proof;
}

QString DemoServer::ownPhone(qint64 user) const
{
    const std::optional<DemoStore::User> account = m_store->user(user);
    if (account && !account->phone.isEmpty())
        return account->phone;
    return m_store->wallet(user).verifiedPhone;
}

bool DemoServer::locked(const QHash<qint64, PasswordTries> &tries, qint64 user) const
{
    return tries.value(user).lockedUntil > walletNow();
}

bool DemoServer::countTry(QHash<qint64, PasswordTries> &tries, qint64 user, bool right)
{
    if (locked(tries, user))
        return false;
    if (right) {
        tries.remove(user);
        return true;
    }
    PasswordTries &count = tries[user];
    if (++count.wrong >= maxPasswordTries) {
        count.wrong = 0;
        count.lockedUntil = walletNow() + passwordLockSecs;
    }
    return false;
}

bool DemoServer::checkPasswordTry(qint64 user, const QString &password)
{
    if (passwordLocked(user))
        return false;
    return countTry(m_passwordTries, user, m_store->checkWithdrawPassword(user, password));
}

QVariantMap DemoServer::walletInfo(const WireRequest &r) const
{
    const qint64 user = signedIn(r);
    const qint64 balance = user ? m_store->wallet(user).balance : 0;
    return {{"wool", QString::number(balance)}, {"rmb", QString::number(balance / 100)}};
}

HttpResponse DemoServer::walletAccounts(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(3601, QStringLiteral("请先登录"));
    const QString hasPassword = yes(m_store->wallet(user).hasPassword);
    const QList<DemoStore::PayeeAccount> accounts = m_store->accounts(user);
    if (accounts.isEmpty()) {
        return HttpResponse::json(QVariantMap {{"code", 3604},
                                               {"message", QStringLiteral("暂无支付宝账户")},
                                               {"is_zhifumima", hasPassword}});
    }
    QVariantList rows;
    for (const auto &a : accounts)
        rows.append(QVariantMap {
            {"zhifubao", a.zhifubao}, {"zhifubao_xingming", a.name}, {"zhifu_telphone", a.phone}});
    return HttpResponse::json(QVariantMap {
        {"code", 3603}, {"message", QString()}, {"info", rows}, {"is_zhifumima", hasPassword}});
}

HttpResponse DemoServer::walletCode(const WireRequest &r, const QString &purpose)
{
    const QString phone = r.arg("phone_number");
    if (!isDigits(phone, 11))
        return fail(7001, QStringLiteral("手机号不正确"));
    if (!sendCode(phone, purpose))
        return fail(7001, QStringLiteral("验证码发送过于频繁，请稍后再试"));
    return ok(7002, QStringLiteral("验证码已发送"));
}

HttpResponse DemoServer::walletPhoneCheck(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(3901, QStringLiteral("验证码错误"));
    // A code proves only that whoever typed it holds that phone, so it proves the user only
    // with his own phone. A user who registered with none makes the first he proves his own.
    const QString phone = r.arg("phone_number");
    const QString own = ownPhone(user);
    if (!own.isEmpty() && phone != own)
        return fail(3901, QStringLiteral("请验证本账号的手机号"));
    if (const CodeCheck check = takeCode(phone, QStringLiteral("提现"), r.arg("code"));
        check != CodeCheck::Taken)
        return fail(3901, codeRefusal(check));
    if (own.isEmpty() && !m_store->setVerifiedPhone(user, phone))
        return fail(3901, QStringLiteral("验证失败"));
    m_phoneProofs.insert(user, {walletNow()});
    return ok(3902, QStringLiteral("验证成功"));
}

HttpResponse DemoServer::walletBinding(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4401, QStringLiteral("请先登录"));
    const QString account = r.arg("zhifubao");
    const QString name = r.arg("zhifubao_xingming");
    // Bounded, so that no one fills the store or every reply that lists the accounts.
    if (account.size() > maxAccountLength)
        return fail(4401, QStringLiteral("账号过长"));
    if (name.size() > maxPayeeNameLength)
        return fail(4401, QStringLiteral("姓名过长"));
    if (!isPersonName(name))
        return fail(4401, QStringLiteral("姓名不正确"));
    if (!(QDV::isValidateEmail(account) || QDV::checkPhoneNumInput(account)))
        return fail(4401, QStringLiteral("账号不正确"));
    // The wire names the user but proves nothing. A first binding needs his own phone just
    // proved by a code, whatever the password: anyone naming him may set a first one. A
    // further binding needs the withdrawal password just confirmed (or newly set), and only
    // one that was itself set on a proof. Either proof is used up by the binding it allows;
    // an account that cannot be bound leaves it, so the user may type another.
    const bool first = m_store->accounts(user).isEmpty();
    QHash<qint64, Proof> &proofs = first ? m_phoneProofs : m_passwordProofs;
    const std::optional<Proof> proof = takeProof(proofs, user);
    if (proof && !proof->mayBind) {
        // Still good for the withdrawal it was made for.
        proofs.insert(user, *proof);
        return fail(4401, QStringLiteral("请先通过忘记密码验证身份"));
    }
    if (!proof)
        return fail(4401,
                    first ? QStringLiteral("请先验证手机号") : QStringLiteral("请先验证提现密码"));
    if (!m_store->bindAccount(user, {account, name, ownPhone(user)})) {
        proofs.insert(user, *proof);
        return fail(4401, QStringLiteral("该账号已绑定"));
    }
    // The phone just proved vouches for the first password too, which the user sets next.
    if (first)
        m_bindingProofs.insert(user, {walletNow()});
    return ok(4402, QStringLiteral("绑定成功"));
}

HttpResponse DemoServer::walletPasswordCheck(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4101, QStringLiteral("密码错误"));
    if (passwordLocked(user))
        return fail(4101, QStringLiteral("密码错误次数过多，请稍后再试"));
    if (!checkPasswordTry(user, r.arg("password")))
        return fail(4101, QStringLiteral("密码错误"));
    // A password set on nothing proved allows withdrawals to the bound accounts only.
    m_passwordProofs.insert(user, {walletNow(), m_store->wallet(user).passwordProved});
    return ok(4103, QStringLiteral("验证成功"));
}

HttpResponse DemoServer::walletPassword(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const QString password = r.arg("zhifu_mima");
    if (!user || !isDigits(password, 6))
        return fail(3701, QStringLiteral("密码须为6位数字"));
    const DemoStore::Wallet wallet = m_store->wallet(user);
    // A password is set on a proof after the forgotten-password check, or right after the
    // first binding, whose phone was just proved.
    const bool justBound = takeProof(m_bindingProofs, user).has_value();
    bool proved = justBound
        || (wallet.identityCheckedAt > 0
            && QDateTime::currentSecsSinceEpoch() - wallet.identityCheckedAt <= identityWindowSecs);
    if (!proved && wallet.hasPassword) {
        // Storing the same password again is harmless, but it is a password check like any
        // other and counts its wrong tries, and it proves what that password proved.
        if (!checkPasswordTry(user, password))
            return fail(3701, QStringLiteral("请先验证身份"));
        proved = wallet.passwordProved;
    } else if (!proved && m_store->accounts(user).isEmpty()) {
        // Anyone naming the user may set a first password on nothing proved. With no account
        // bound it would allow nothing, and the client would ask the user for it before his
        // first binding.
        return fail(3701, QStringLiteral("请先绑定支付宝账户"));
    }
    if (!m_store->setWithdrawPassword(user, password, proved))
        return fail(3701, QStringLiteral("设置失败"));
    // The pending withdrawal (or the binding) that follows a new password needs no check; a
    // password set on nothing proved allows that withdrawal alone, to a bound account.
    m_passwordTries.remove(user);
    m_passwordProofs.insert(user, {walletNow(), proved});
    return ok(3702, QStringLiteral("设置成功"));
}

HttpResponse DemoServer::walletIdentityCheck(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4201, QStringLiteral("请先登录"));
    const QString account = r.arg("zhifubao");
    const QString phone = r.arg("phone_number");
    bool owned = false;
    for (const auto &a : m_store->accounts(user))
        owned = owned
            || (a.zhifubao == account && a.name == r.arg("zhifubao_xingming") && a.phone == phone);
    // An account that is not the user's uses no code up; a locked phone is told so all the same.
    CodeCheck check = CodeCheck::Wrong;
    if (owned)
        check = takeCode(phone, QStringLiteral("找回提现密码"), r.arg("code"));
    else if (codesLocked(phone))
        check = CodeCheck::Locked;
    if (check != CodeCheck::Taken)
        return fail(4201, codeRefusal(check, QStringLiteral("验证失败")));
    m_store->setIdentityChecked(user);
    return ok(4204, QStringLiteral("验证成功"));
}

HttpResponse DemoServer::withdrawal(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4301, QStringLiteral("请先登录"));
    // The withdrawal carries no password: it is allowed by the check (or the new password)
    // just before it, and uses that proof up whatever the answer.
    if (!takeProof(m_passwordProofs, user))
        return fail(4301, QStringLiteral("请先验证提现密码"));
    const QString text = r.arg("wool");
    bool okNumber = false;
    const qint64 wool = text.toLongLong(&okNumber);
    const DemoStore::Wallet wallet = m_store->wallet(user);
    if (!isDigits(text) || !okNumber || wool < minimumWithdrawal || wool > wallet.balance)
        return fail(4301, QStringLiteral("提现数量不正确"));
    // The payee is the bound account's own: the name the request carries books nothing.
    std::optional<DemoStore::PayeeAccount> payee;
    for (const auto &a : m_store->accounts(user)) {
        if (a.zhifubao == r.arg("zhifubao"))
            payee = a;
    }
    if (!payee)
        return fail(4302, QStringLiteral("账户未绑定"));
    if (!m_store->withdraw(user, wool, payee->zhifubao, payee->name))
        return fail(4301, QStringLiteral("提现失败"));
    return ok(4303, QStringLiteral("提现申请已提交"),
              QVariantMap {{"wool", QString::number(wallet.balance - wool)}});
}

HttpResponse DemoServer::woolBalance(const WireRequest &r)
{
    if (auto refused = unreadable(r, 3301))
        return *refused;
    const qint64 user = signedIn(r);
    const qint64 balance = user ? m_store->wallet(user).balance : 0;
    // The withdrawable amount is the whole balance, in yuan, beside `info`.
    const QVariantMap info {{"wool", QString::number(balance)}, {"is_v", hostFlag(user)}};
    return HttpResponse::json(QVariantMap {
        {"code", 3302}, {"message", QString()}, {"info", info}, {"is_wool", yuan(balance)}});
}

HttpResponse DemoServer::incomeHistory(const WireRequest &r)
{
    if (auto refused = unreadable(r, 3402))
        return *refused;
    const qint64 user = signedIn(r);
    QVariantList rows;
    for (const DemoStore::LedgerEntry &e :
         user ? m_store->ledger(user) : QList<DemoStore::LedgerEntry>()) {
        rows.append(QVariantMap {{"title", e.title},
                                 {"time_start", dateText(e.created)},
                                 {"type", e.spending ? QStringLiteral("1") : QStringLiteral("0")},
                                 {"rmb", yuan(e.wool)}});
    }
    return listPage(r, rows, historyPageSize, 3403, 3404);
}

HttpResponse DemoServer::withdrawalHistory(const WireRequest &r)
{
    if (auto refused = unreadable(r, 3502))
        return *refused;
    const qint64 user = signedIn(r);
    QVariantList rows;
    qint64 total = 0;
    for (const DemoStore::Withdrawal &w :
         user ? m_store->withdrawals(user) : QList<DemoStore::Withdrawal>()) {
        rows.append(QVariantMap {{"title", QStringLiteral("提现到支付宝")},
                                 {"time", dateText(w.created)},
                                 {"rmb", yuan(w.wool)}});
        total += w.wool;
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), historyPageSize, &more);
    return HttpResponse::json(QVariantMap {{"code", more ? 3503 : 3504},
                                           {"message", QString()},
                                           {"info", page},
                                           {"his_rmb", yuan(total)}});
}

} // namespace demo
