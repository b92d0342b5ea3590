#pragma once
// An ordered list that owns its elements: adding takes a std::unique_ptr, taking one out hands the
// ownership back, and clearing frees them from the last to the first. Readers see plain pointers,
// so walking the list reads like walking a QList of pointers.
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

template <class T> class TOwnedList
{
  public:
    class const_iterator
    {
      public:
        using base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T *const *;
        using reference = T *;

        const_iterator() = default;
        explicit const_iterator(base it) : it_(it) {}
        T *operator*() const { return it_->get(); }
        const_iterator &operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        const_iterator &operator--()
        {
            --it_;
            return *this;
        }
        difference_type operator-(const const_iterator &other) const { return it_ - other.it_; }
        const_iterator operator+(difference_type n) const { return const_iterator(it_ + n); }
        bool operator==(const const_iterator &other) const = default;

      private:
        base it_;
    };

    TOwnedList() = default;
    ~TOwnedList() { clear(); }
    TOwnedList(const TOwnedList &) = delete;
    TOwnedList &operator=(const TOwnedList &) = delete;

    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }
    qsizetype size() const { return static_cast<qsizetype>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    T *operator[](qsizetype i) const { return items_[static_cast<size_t>(i)].get(); }
    T *at(qsizetype i) const { return (*this)[i]; }
    T *first() const { return items_.front().get(); }
    T *last() const { return items_.back().get(); }

    qsizetype indexOf(const T *item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return static_cast<qsizetype>(i);
        return -1;
    }
    bool contains(const T *item) const { return indexOf(item) >= 0; }

    // Appends and returns the element, now owned by the list.
    template <class U> U *append(std::unique_ptr<U> item)
    {
        U *raw = item.get();
        items_.push_back(std::move(item));
        return raw;
    }

    // Takes the element out; the caller owns it. Null when it is not in the list.
    std::unique_ptr<T> take(const T *item)
    {
        const qsizetype i = indexOf(item);
        return i < 0 ? nullptr : takeAt(i);
    }
    std::unique_ptr<T> takeAt(qsizetype i)
    {
        auto it = items_.begin() + i;
        std::unique_ptr<T> out = std::move(*it);
        items_.erase(it);
        return out;
    }

    // Frees the elements from the last to the first; each is out of the list while it is freed.
    void clear()
    {
        while (!items_.empty()) {
            std::unique_ptr<T> last = std::move(items_.back());
            items_.pop_back();
        }
    }

    template <class Less> void stableSort(Less less)
    {
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) {
                             return less(a.get(), b.get());
                         });
    }

    // Insertion sort by a three-way comparison: stable, and it needs no strict weak ordering.
    template <class Compare> void insertionSort(Compare compare)
    {
        for (size_t i = 1; i < items_.size(); ++i) {
            std::unique_ptr<T> item = std::move(items_[i]);
            size_t j = i;
            while (j > 0 && compare(items_[j - 1].get(), item.get()) > 0) {
                items_[j] = std::move(items_[j - 1]);
                --j;
            }
            items_[j] = std::move(item);
        }
    }

  private:
    std::vector<std::unique_ptr<T>> items_;
};
