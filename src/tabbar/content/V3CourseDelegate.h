#pragma once

// What a course question row could tell its list; no row tells anything yet.
class V3CourseDelegate
{
public:
    virtual ~V3CourseDelegate() = default;
};
