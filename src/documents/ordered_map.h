// A small map that remembers insertion order; keys are compared by value.
#pragma once

#include <QHash>
#include <QVector>

template <typename Key, typename Value>
class OrderedMap {
public:
    bool contains(const Key &key) const { return values_.contains(key); }
    Value value(const Key &key, const Value &fallback = Value()) const
    {
        return values_.value(key, fallback);
    }
    // Assigning to a present key keeps its place.
    void insert(const Key &key, const Value &value)
    {
        if (!values_.contains(key))
            order_.append(key);
        values_.insert(key, value);
    }
    void remove(const Key &key)
    {
        if (values_.remove(key))
            order_.removeOne(key);
    }
    void clear()
    {
        values_.clear();
        order_.clear();
    }
    const QVector<Key> &keys() const { return order_; }
    int size() const { return order_.size(); }
    bool isEmpty() const { return order_.isEmpty(); }

private:
    QHash<Key, Value> values_;
    QVector<Key> order_;
};
