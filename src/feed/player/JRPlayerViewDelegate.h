#pragma once

// Told by the player view when a tap starts hiding (1.0) or showing (2.0) its overlay.
class JRPlayerViewDelegate
{
public:
    virtual ~JRPlayerViewDelegate() = default;
    virtual void changeFootView(float value) = 0;
};
