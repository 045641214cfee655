#include "app/app_main.h"

int main(int argc, char** argv) { return rm::app::run_application(argc, argv); }
