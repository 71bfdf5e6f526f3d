#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "interfaces/HResult.h"

namespace tvk {

// A call that fails as a call (as opposed to a call that returns a device error code). Callers
// that must tell both apart catch this; its number is reported as "Number: " in error texts.
class ComError : public std::runtime_error {
public:
    ComError(int32_t number, const std::string& description, std::string source = {})
        : std::runtime_error(description), m_number(number), m_source(std::move(source)) {}
    int32_t number() const { return m_number; }
    const std::string& source() const { return m_source; }

private:
    int32_t m_number;
    std::string m_source;
};

} // namespace tvk
