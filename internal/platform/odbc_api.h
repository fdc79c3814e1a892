// The ODBC call interface of the host: unixODBC's headers here, the native
// driver manager's on Windows, whose headers need <windows.h> first.
//
//   #include "internal/platform/odbc_api.h"
//   SQLHENV env = SQL_NULL_HENV;
//   SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
