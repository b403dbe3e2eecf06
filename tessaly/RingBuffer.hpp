#pragma once

// A fixed-capacity buffer of the most recent elements, walked oldest first.
// The software modem keeps its sliding sample window in one: it adds a sample
// and then walks the whole window, so both must be cheap and copy-free.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tessaly {

template <typename T>
class RingBuffer {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        Iterator() = default;
        Iterator(const T* slots, int64_t slotCount, int64_t remaining, int64_t index)
            : slots_(slots), slotCount_(slotCount), remaining_(remaining), index_(index) {}

        reference operator*() const { return slots_[index_ % slotCount_]; }
        Iterator& operator++() {
            --remaining_;
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return remaining_ == other.remaining_; }

        int64_t remaining() const { return remaining_; }

    private:
        const T* slots_ = nullptr;
        int64_t slotCount_ = 1;
        int64_t remaining_ = 0;
        int64_t index_ = 0;
    };

    // A capacity below 1 leaves nowhere to add and no oldest slot to walk from.
    RingBuffer(int64_t capacity, T fill) : capacity_(capacity) {
        if (capacity < 1) {
            throw std::invalid_argument("RingBuffer capacity must be at least 1");
        }
        buffer_.assign(static_cast<std::size_t>(capacity), fill);
    }

    void add(T element) {
        constexpr int64_t maxAdded = std::numeric_limits<int64_t>::max();
        if (added_ == maxAdded) {
            // Keeps the slot sequence unbroken and `added_` >= capacity, so the
            // buffer stays replete.
            added_ = maxAdded % capacity_ + capacity_;
        }
        buffer_[static_cast<std::size_t>(added_ % capacity_)] = element;
        ++added_;
        count_ = capacity_ >= added_ ? added_ : capacity_;
    }

    int64_t capacity() const { return capacity_; }
    int64_t count() const { return count_; }
    bool replete() const { return added_ >= capacity_; }

    // Walks the kept elements from the oldest to the newest. Invalidated by add().
    Iterator begin() const { return Iterator(buffer_.data(), capacity_, count_, (added_ - count_) % capacity_); }
    Iterator end() const { return Iterator(buffer_.data(), capacity_, 0, 0); }

    // The slots as stored (not in age order), for callers that only need the set.
    const std::vector<T>& slots() const { return buffer_; }

private:
    std::vector<T> buffer_;
    int64_t capacity_;
    int64_t added_ = 0;
    int64_t count_ = 0;
};

}  // namespace tessaly
