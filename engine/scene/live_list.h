#pragma once
// A list of live items kept in the order they entered the world (a rising sequence number), for
// the world's indexes. Adding at the end and removing anywhere cost next to nothing: a removal
// leaves a hole that is swept once holes outnumber the items, so a walk costs about what it finds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

template <class T> class LiveList {
public:
    void add(uint64_t seq, T* item) {
        if (entries_.empty() || entries_.back().seq < seq) {
            entries_.push_back({seq, item});
            if (live_++ == 0) head_ = entries_.size() - 1;
            return;
        }
        auto it = lowerBound(seq);
        size_t at = size_t(it - entries_.begin());
        if (it != entries_.end() && it->seq == seq) {
            if (!it->item) --holes_, ++live_;
            it->item = item;
        } else {
            entries_.insert(it, {seq, item});
            ++live_;
        }
        head_ = std::min(head_, at);
    }

    void remove(uint64_t seq, const T* item) {
        auto it = lowerBound(seq);
        if (it == entries_.end() || it->seq != seq || it->item != item) return;
        it->item = nullptr;
        ++holes_;
        --live_;
        if (live_ == 0) {
            entries_.clear();
            holes_ = head_ = 0;
        } else if (holes_ > live_) {
            sweep();
        } else {
            while (head_ < entries_.size() && !entries_[head_].item)
                ++head_;
        }
    }

    T* first() const { return live_ ? entries_[head_].item : nullptr; }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    // Calls f(item, seq) in order; f must not change the list.
    template <class F> void each(F&& f) const {
        for (size_t i = head_; i < entries_.size(); ++i)
            if (T* p = entries_[i].item) f(p, entries_[i].seq);
    }

private:
    struct Entry {
        uint64_t seq;
        T* item;
    };
    typename std::vector<Entry>::iterator lowerBound(uint64_t seq) {
        return std::lower_bound(entries_.begin(), entries_.end(), seq,
                                [](const Entry& e, uint64_t s) { return e.seq < s; });
    }
    void sweep() {
        std::erase_if(entries_, [](const Entry& e) { return !e.item; });
        holes_ = head_ = 0;
    }

    std::vector<Entry> entries_;
    size_t live_ = 0;
    size_t holes_ = 0;
    size_t head_ = 0; // the first live entry
};

} // namespace eng
