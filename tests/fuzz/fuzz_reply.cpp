// The server-reply road: a reply text judged by the code and `info` rules of every call kind,
// with the page check and the JSON reading underneath.
#include "FuzzSupport.h"

#include "common/QDV.h"
#include "network/ReplyRule.h"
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
#include "network/requests/postQuestion.h"
#include "network/requests/postVuser.h"
#include "network/requests/postZan.h"
#include "network/requests/question.h"
#include "network/requests/reComment.h"
#include "network/requests/yangMao.h"
#include "network/requests/yuyue.h"

#include <algorithm>
#include <iterator>

namespace {

using RuleOf = const ReplyRule &(*)();

// Every call kind of the network manager: the first byte of an input picks one.
const RuleOf kinds[] = {
    &requests::ActiveList::rule,  &requests::ActiveX::rule,       &requests::Alipay::rule,
    &requests::AlipayInfo::rule,  &requests::ForCode::rule,       &requests::ForgetCode::rule,
    &requests::GetUnionid::rule,  &requests::JiaList::rule,       &requests::Jiabing::rule,
    &requests::Live::rule,        &requests::Mima::rule,          &requests::Money::rule,
    &requests::PhoneCode::rule,   &requests::PostCodeMa::rule,    &requests::ReMine::rule,
    &requests::Sanfang::rule,     &requests::Shouji::rule,        &requests::ShouruHistory::rule,
    &requests::TXMoney::rule,     &requests::TXphone::rule,       &requests::TixianHistory::rule,
    &requests::Tuison::rule,      &requests::V5Collect::rule,     &requests::V5CollectListX::rule,
    &requests::V5DelCol::rule,    &requests::V5Index::rule,       &requests::V5NoCollect::rule,
    &requests::V5dianZan::rule,   &requests::V5edit::rule,        &requests::V5fankui::rule,
    &requests::V5ping::rule,      &requests::V5play::rule,        &requests::V5resumX::rule,
    &requests::V5token::rule,     &requests::Wang1::rule,         &requests::Weixin::rule,
    &requests::Xfile::rule,       &requests::YanCodeMa::rule,     &requests::Z2loc::rule,
    &requests::Zhuce::rule,       &requests::alipayList::rule,    &requests::center::rule,
    &requests::collect::rule,     &requests::deleteCollect::rule, &requests::deleteRe::rule,
    &requests::getBanner::rule,   &requests::getJingxuan::rule,   &requests::getPre::rule,
    &requests::getQuestion::rule, &requests::payPWD::rule,        &requests::photofile::rule,
    &requests::postADD::rule,     &requests::postBao::rule,       &requests::postCancle::rule,
    &requests::postDel::rule,     &requests::postQuestion::rule,  &requests::postVuser::rule,
    &requests::postZan::rule,     &requests::question::rule,      &requests::reComment::rule,
    &requests::yangMao::rule,     &requests::yuyue::rule,
};

} // namespace

// Replaces the common start-up because this target also has to limit the log; libFuzzer calls it
// once, before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::start();
    // The logged families write each failing reply to the error log; keep it small.
    QDV::setLogRotationSize(64 * 1024);
    return 0;
}

// Works out the verdict on a reply independently from the rule's codes, then compares it with what
// judgeResponse delivers. A change to how judgeResponse decides success therefore has to be
// repeated in `expected`, or this target aborts on sound replies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    // The remainder keeps any byte inside the table: with 62 entries, byte 63 picks entry 1,
    // ActiveX. An empty input gives byte 0 and so the first entry with an empty text. One byte
    // reaches at most 256 entries, and inserting or reordering entries changes which kind a saved
    // input exercises.
    const ReplyRule &rule = kinds[input.byte() % std::size(kinds)]();
    // Bytes that are not valid UTF-8 become replacement characters, so each input still yields a
    // text to judge.
    const QString text = QString::fromUtf8(input.rest());

    const QVariant parsed = QDV::QDVJSONValue(text);
    // A bare JSON number or string must therefore come back as an invalid value, not as a scalar
    // that the later steps would have to handle.
    fuzz::check(!parsed.isValid() || parsed.typeId() == QMetaType::QVariantMap
                    || parsed.typeId() == QMetaType::QVariantList,
                "a reply reads as an object, an array or nothing");
    // The page check counts only for text that did not read as JSON, so an object that carries
    // markup in one of its strings is still judged by its code.
    const bool page = !parsed.isValid() && QDV::isDiv(text);
    // Kept in 64 bits so that a huge code cannot wrap onto a listed one: 4294967496 cut to 32 bits
    // would be 200. It is also asked of an invalid value, when the reply was no JSON at all.
    const qint64 code = ReplyRule::codeOf(parsed);
    // any_of over an empty list is false, which is why a rule without codes needs its own case in
    // the next step.
    const bool listed
        = std::any_of(rule.codes.begin(), rule.codes.end(), [code](int c) { return c == code; });
    // A page fails under every rule, even one without codes. Otherwise a rule without codes
    // accepts any reply, including text that is not JSON, and a rule with codes accepts just
    // those: with a list holding only 200, code 200 succeeds and 500 fails.
    const bool expected = !page && (rule.codes.isEmpty() || listed);

    int calls = 0;
    bool succeeded = false;
    // The callback writes to locals by reference and the checks follow at once, so judgeResponse
    // has to deliver before it returns; a later delivery would count as none.
    rule.judgeResponse(text, [&](const QVariant &, bool success) {
        ++calls;
        succeeded = success;
    });
    // Checked before the verdict, since `succeeded` starts as false and a callback that never ran
    // would look like a failed reply.
    fuzz::check(calls == 1, "a reply is delivered exactly once");
    fuzz::check(succeeded == expected, "success follows the page check and the codes");

    // Each listed payload shape is tried on the parsed value whatever the chosen rule uses, and
    // also when the reply failed or did not parse. The results are dropped: the point is that no
    // mix of shape and value crashes.
    for (auto payload :
         {ReplyRule::Payload::Whole, ReplyRule::Payload::Info, ReplyRule::Payload::Result,
          ReplyRule::Payload::Message, ReplyRule::Payload::IsZhifumima})
        ReplyRule::payloadOf(parsed, payload);
    return 0;
}
