#pragma once
// What the advertising side needs of a fighter to continue it after a rewarded video, so it
// reaches the player's combat without depending on it.
#include <string>

namespace Fistline {

class Continuable {
public:
    virtual ~Continuable() = default;
    // The fighter's name as the content gives it ("DeadHero" has looks of its own).
    virtual const std::string& continueName() const = 0;
    virtual bool continueDead() const = 0;
    // Replaces the dead fighter with a fresh copy where it fell and resumes play.
    virtual void ContinueForFree() = 0;
};

} // namespace Fistline
