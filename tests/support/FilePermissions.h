#pragma once
// File permissions that hold for any user: for the lifetime of a ScopedPermissionsHonoured the
// calling thread gives up, from its effective set, the capabilities with which a superuser reads and
// writes past a file's permissions, so that a file of mode 000 cannot be opened, as for any other
// user. They are put back at the end (they stay in the permitted set meanwhile).
#include <cstdint>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tvk::test {

class ScopedPermissionsHonoured {
public:
    ScopedPermissionsHonoured()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        const uint32_t mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~mask;
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~ScopedPermissionsHonoured()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ScopedPermissionsHonoured(const ScopedPermissionsHonoured&) = delete;
    ScopedPermissionsHonoured& operator=(const ScopedPermissionsHonoured&) = delete;

    // False when the capabilities could not be given up.
    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

} // namespace tvk::test
