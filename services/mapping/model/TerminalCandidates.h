#pragma once
// The terminal builder's rules: format and size of a terminal position from tables 119 and 6, and
// which catalogue descriptions may stand for the terminal at that position.
#include <cstdint>

namespace tvk::mapping {

class TermDesc;
class TermDescriptions;
struct BuildTables;

enum SlotFormatKind : int { kFormatNone = 0, kFormatCompact = 2, kFormatComplete = 3 };

struct SlotFormat {
    int format = kFormatNone;
    int size = 0;   // bits
};

// Format and process-data size of position p (1-based).
SlotFormat slotFormat(int position, const BuildTables& tables);

// Family masks of the groups a coupler accepts, by its feature flags.
int standardFamilyMask(int featureFlags);
int controllerFamilyMask(int featureFlags);

struct CandidateQuery {
    int busIndex = 0;
    uint16_t table9Word = 0;   // T9 Rp
    int code = 0;              // controller code of the position (0 for couplers)
    int standardMask = 1;
    int controllerMask = 2;
    int format = kFormatNone;
    int size = 0;
    bool raylinkStyle = false;
    uint16_t positionFlag = 0;
};

bool isCandidate(const TermDesc& d, const CandidateQuery& q);
// The description chosen for the position; none sends it to the unlisted-terminal step.
TermDesc* chooseDescription(const TermDescriptions& catalogue, const CandidateQuery& q);

} // namespace tvk::mapping
