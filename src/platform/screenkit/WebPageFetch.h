#pragma once

// Gives the web views the application's one HTTP fetch (pages accepted, a total deadline).
namespace WebPageFetch {

// Installs it once; later calls do nothing.
void install();

} // namespace WebPageFetch
