#pragma once

#include <QtGlobal>

namespace testsupport {

// Counts the heap memory the calling thread takes while the meter is open on it: the most
// bytes it held at once beyond what it held when the meter opened. A test bounds with it what
// a routine costs, whatever the machine's speed or load.
//
// It watches every allocation of the process, so AllocationMeter.cpp is compiled into the test
// programs that use it, not into the support library: under AddressSanitizer through the
// runtime's hooks, otherwise by standing in for the C library's allocator.
class AllocationMeter
{
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter &) = delete;
    AllocationMeter &operator=(const AllocationMeter &) = delete;

    // The most bytes held at once since the meter opened, beyond what was held then.
    qint64 peak() const { return m_peak; }
    // The bytes held now beyond what was held when the meter opened; below zero when the
    // thread freed more than it took.
    qint64 held() const { return m_held; }
    // Whether allocations are seen at all in this program.
    static bool watching();

    // Counts an allocation (bytes above zero) or a release (below zero) of the calling
    // thread in every meter open on it.
    static void record(qint64 bytes);

private:
    AllocationMeter *m_outer;
    qint64 m_held = 0;
    qint64 m_peak = 0;
};

} // namespace testsupport
