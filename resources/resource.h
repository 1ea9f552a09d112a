// Identifiers of the program's resources.
#pragma once

#define IDI_APP 1
