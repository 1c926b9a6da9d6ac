/*
 * Stores the acceptance of the first-run agreement as a small marker file and reads it afresh on
 * each question, so nothing is cached. The work is done inside the call, and the futures returned
 * are already finished. The single instance must be created with initialize before instance is
 * used.
 */
#include "app/startup/onboarding_manager.h"

#include "core/files/commit_whole.h"
#include "core/logging/log_files.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace tavrel {

namespace {

std::unique_ptr<OnboardingManager> &onboardingInstance()
{
    static std::unique_ptr<OnboardingManager> instance;
    return instance;
}

QString qtPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

} // namespace

OnboardingManager::OnboardingManager(std::filesystem::path statusFile)
    : m_statusFile(std::move(statusFile))
{}

QFuture<void> OnboardingManager::initialize()
{
    onboardingInstance() = std::make_unique<OnboardingManager>(
        getApplicationSupportDirectoryShim() / "onboarding_status");
    return QtFuture::makeReadyFuture();
}

void OnboardingManager::shutdown()
{
    onboardingInstance().reset();
}

OnboardingManager &OnboardingManager::instance()
{
    if (!onboardingInstance())
        throw std::logic_error(
            "You must call OnboardingManager.initialize() before accessing the instance property");
    return *onboardingInstance();
}

QFuture<bool> OnboardingManager::isOnboarded() const
{
    QFile file(qtPath(m_statusFile));
    // A file that is missing or cannot be opened means not onboarded, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return QtFuture::makeReadyFuture(false);
    // The whole content is compared: "v1.2.5-complete" with a trailing newline passes, but any
    // other version's marker does not, so changing the constant asks every user again.
    return QtFuture::makeReadyFuture(file.readAll().trimmed() == kOnboardedMarker);
}

QFuture<void> OnboardingManager::setOnboardedFlag() const
{
    std::error_code ignored;
    // The error can be ignored because a folder that is still missing makes the open below fail.
    std::filesystem::create_directories(m_statusFile.parent_path(), ignored);
    QSaveFile file(qtPath(m_statusFile));
    // The steps stop at the first failure, so a failed write is never committed. The exception
    // leaves this call directly and is not carried by the future.
    if (!file.open(QIODevice::WriteOnly) || file.write(kOnboardedMarker) < 0 || !commitWhole(file))
        throw std::runtime_error("The onboarding status could not be written to " +
                                 m_statusFile.string() + ": " + file.errorString().toStdString());
    return QtFuture::makeReadyFuture();
}

} // namespace tavrel
