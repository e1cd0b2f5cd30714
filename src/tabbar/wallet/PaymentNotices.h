#pragma once

class OrderPayment;

namespace platform {
class ViewController;
}

// Shows what an order payment tells the user on `screen`, which owns the payment: its
// failure toasts, and the alert that the configuration lacks a partner or seller.
void showPaymentNotices(OrderPayment *payment, platform::ViewController *screen);
