// The library's way to the internal members of an employee's payroll
// records that its tests reach: the writing of an accrual. Not installed:
// a client sets an accrual through its public members and the employee
// sends it.
#pragma once

#include <string_view>

#include "library/names/EmployeePayroll.h"

namespace quadrel {

class xmlBldr;

class PayrollAccess {
public:
    static void WriteAccrual(const empAccruedTime& a, xmlBldr& builder, std::string_view tag) {
        a.WriteAccrual(builder, tag);
    }
};

}  // namespace quadrel
