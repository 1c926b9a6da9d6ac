/*
 * Passes the process arguments to runApplication and returns its result as the exit status.
 */
#include "app/application.h"

int main(int argc, char **argv)
{
    return tavrel::runApplication(argc, argv);
}
