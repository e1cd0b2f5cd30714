#pragma once

#include <QString>
#include <QUrl>

namespace platform {

class WebView;

// What a web view tells the screen that shows it (the phone's web view delegate).
class WebViewDelegate
{
public:
    enum class NavigationType { LinkClicked, Other };

    virtual ~WebViewDelegate() = default;
    // Every navigation is asked first, the first load included; false leaves it undone.
    virtual bool webViewShouldStartLoadWithRequest(WebView *, const QUrl &, NavigationType)
    {
        return true;
    }
    // The page and its pictures have arrived (a picture that failed is left out).
    virtual void webViewDidFinishLoad(WebView *) { }
    virtual void webViewDidFailLoadWithError(WebView *, const QString & /*error*/) { }
};

} // namespace platform
