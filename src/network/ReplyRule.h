#pragma once

#include "QDVCallBack.h"

#include <QList>
#include <QString>

// How one request class judges what came back: its success codes, what it delivers on
// success and on a failing code, and its family, which decides what is written to the error
// log and how a transport failure is reported.
class ReplyRule
{
public:
    enum class Family {
        Plain, // logs HTML pages and transport failures
        Quiet, // logs nothing; an HTML page becomes "div 错误"
        Logged, // as plain, and also logs failing codes
        WholeReply, // as logged, and delivers the whole reply on a failing code
    };
    enum class Payload { Whole, Info, Result, Message, IsZhifumima };

    QList<int> codes; // empty: no code test, every reply that is not a page succeeds
    Payload success = Payload::Info;
    Payload failure = Payload::Message;
    Family family = Family::Plain;

    // Judges a reply text and delivers once.
    void judgeResponse(const QString &text, const QDVCallBack &deliver) const;
    // Handles a transport failure and delivers once.
    void judgeWrong(const QDVCallBack &deliver) const;

    // The reply's `code` as the server's clients read it: a JSON number without its
    // fraction, or the leading decimal digits of a text; anything else is 0.
    static qint64 codeOf(const QVariant &parsed);
    static QVariant payloadOf(const QVariant &parsed, Payload payload);

    static QString timeoutText() { return QStringLiteral("连接超时"); }
    static QString divText() { return QStringLiteral("div 错误"); }
};
