#pragma once

class QWidget;

// The two-step header of the first binding: "1.验证手机号" → "2.填写支付宝信息", the current
// step in the theme colour.
namespace StepHeader {

void build(QWidget *view, int currentStep);

} // namespace StepHeader
