#pragma once

#include <QString>

// The model name of the device the application runs on.
namespace DeviceModel {

// "iPhone 6", "Simulator", ... or "?unrecognized?" for a machine identifier without a name.
QString deviceModel();

} // namespace DeviceModel
