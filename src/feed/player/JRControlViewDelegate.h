#pragma once

// Told by the control overlay when its full-screen button is pressed. A delegate that does
// not override it does not answer, and nothing happens.
class JRControlViewDelegate
{
public:
    virtual ~JRControlViewDelegate() = default;
    virtual void fullScreenDidSelected() { }
};
