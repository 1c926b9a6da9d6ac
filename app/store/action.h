#pragma once

#include <concepts>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tavrel {

// A payload is a plain struct with `static constexpr std::string_view kName`. Undoable actions
// also declare `static constexpr bool kReplayable = true;`: that is the replayable marker the undo
// history looks for (a base class would break designated initialisers of the payloads).
template <class T>
concept ActionPayload = requires
{
    {
        T::kName
        } -> std::convertible_to<std::string_view>;
}
&&std::is_class_v<T> &&std::is_copy_constructible_v<T>;

template <class T>
concept ReplayableActionMixin = ActionPayload<T> && requires
{
    {
        T::kReplayable
        } -> std::convertible_to<bool>;
} && T::kReplayable;

// One dispatched action: an immutable payload of any action type, recognised by its exact type.
// Copies share the payload, so actions are cheap to keep (the undo history, nested batches).
class Action final
{
public:
    template <ActionPayload T>
    Action(T payload) // NOLINT(google-explicit-constructor): every payload converts implicitly
        : m_model(std::make_shared<const Model<std::decay_t<T>>>(std::move(payload)))
    {}

    // The payload when it is exactly a T, else nullptr.
    template <ActionPayload T> const T *as() const
    {
        if (m_model->tag != &kTypeTag<T>)
            return nullptr;
        return &static_cast<const Model<T> &>(*m_model).payload;
    }

    template <ActionPayload T> bool is() const { return m_model->tag == &kTypeTag<T>; }

    std::string_view name() const { return m_model->name; }
    bool isReplayable() const { return m_model->replayable; }

    // True when both hold the very same payload object (copies of one Action).
    bool sharesPayloadWith(const Action &other) const { return m_model == other.m_model; }

private:
    // One address per payload type, the same in every translation unit (inline variable).
    template <class T> static inline constexpr char kTypeTag = 0;

    struct Concept
    {
        const void *tag;
        std::string_view name;
        bool replayable;
    };

    template <class T> struct Model final : Concept
    {
        explicit Model(T p)
            : Concept{&kTypeTag<T>, T::kName, ReplayableActionMixin<T>}, payload(std::move(p))
        {}
        T payload;
    };

    std::shared_ptr<const Concept> m_model;
};

} // namespace tavrel
