/*
 * Marks the dying object as gone before dropping its hold, which may free the anchor.
 */
#include "engine/scene/handle.h"

namespace eng {

Object::~Object() {
    anchor_->target = nullptr;
    detail::drop(anchor_);
}

} // namespace eng
