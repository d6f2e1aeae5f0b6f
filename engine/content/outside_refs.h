#pragma once
// A loaded template's references to objects outside its file, found again for every copy in the
// world the copy goes into, with the errors a scene load gives when one is missing.
#include "engine/content/load_context.h"
#include "engine/scene/template.h"

#include <vector>

namespace eng {

class TemplateOutsideRefs : public OutsideRefs {
public:
    explicit TemplateOutsideRefs(std::vector<LoadContext::OpenRef> refs) : refs_(std::move(refs)) {}
    const std::vector<LoadContext::OpenRef>& refs() const { return refs_; }

    bool find(World& world, OpenTargets& targets) const override;
    bool check(World& world, const CopyOf& copyOf) const override;

    // What a copy made in world may refer to: every root there, as an added scene sees them.
    static std::vector<LoadContext::OutsideRoot> rootsOf(World& world);

private:
    std::vector<LoadContext::OpenRef> refs_;
};

} // namespace eng
