#pragma once

#include <QFuture>

#include <filesystem>
#include <memory>

namespace tavrel {

inline constexpr const char *kOnboardedMarker = "v1.2.5-complete";

// Remembers whether the user has accepted the first-run agreement: the file "onboarding_status"
// of the per-user application-support folder holds the accepted marker.
class OnboardingManager final
{
public:
    explicit OnboardingManager(std::filesystem::path statusFile);

    // Creates the single instance on the application-support folder.
    static QFuture<void> initialize();
    // Throws std::logic_error before initialize.
    static OnboardingManager &instance();
    // Drops the single instance (the end of the process, and tests).
    static void shutdown();

    const std::filesystem::path &statusFile() const { return m_statusFile; }

    // True when the file exists and, trimmed, holds the marker.
    QFuture<bool> isOnboarded() const;
    // Writes exactly the marker, replacing what was there (the folder created when missing).
    QFuture<void> setOnboardedFlag() const;

private:
    std::filesystem::path m_statusFile;
};

} // namespace tavrel
