// Opens a Storage on the temporary directory given as the only argument and reports the outcome:
// "opened" (exit 0) or "refused: <message>" (exit 3). Lets the tests hold the storage root in one
// process and try it from another.
#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only ever run by the lock test, with an absolute folder; anything else is a mistaken run.
    if (argc != 2 || argv[1][0] != '/')
        return 2;
    tavrel::LoggingManager::initialize();
    try {
        QFuture<std::shared_ptr<tavrel::Storage>> created = tavrel::Storage::create(argv[1]);
        std::shared_ptr<tavrel::Storage> storage = tavrel::waitForResult(created);
        std::cout << (storage ? "opened" : "uninitialised") << std::endl;
        return storage ? 0 : 4;
    } catch (const tavrel::StorageException &error) {
        std::cout << "refused: " << error.what() << std::endl;
        return 3;
    }
}
