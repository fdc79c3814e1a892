// Must not compile: one field more than a record can hold.
#include "internal/rt/typeof.h"

#define FIELDS4(p) YX_FIELD(p##0, "", bool); YX_FIELD(p##1, "", bool); YX_FIELD(p##2, "", bool); YX_FIELD(p##3, "", bool)
#define FIELDS16(p) FIELDS4(p##0); FIELDS4(p##1); FIELDS4(p##2); FIELDS4(p##3)
#define FIELDS64(p) FIELDS16(p##0); FIELDS16(p##1); FIELDS16(p##2); FIELDS16(p##3)

struct Wide {
  YX_RECORD(Wide, "example.com/app/model");
  FIELDS64(F0);
  FIELDS64(F1);
  FIELDS64(F2);
  FIELDS64(F3);
  YX_FIELD(Extra, "", bool);
};
