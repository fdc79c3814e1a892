#!/bin/sh
# The floor of `yx gen dao`: one catalogue query over every table's columns,
# four Go files per table of about the generated size, written by awk, and
# one goimports process over all of them.
#   gen_dao_bench_floor.sh <database file> <output folder>
set -eu
db=$1
out=$2
rm -rf "$out"
mkdir -p "$out/dao/internal" "$out/model/do" "$out/model/entity"
sqlite3 -separator ' ' "$db" \
  "SELECT m.name, p.name, replace(p.type, ' ', '_') FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p
   WHERE m.type = 'table' ORDER BY m.name, p.cid;" |
awk -v out="$out" '
function camel(s,   parts, n, i, r) {
  n = split(s, parts, "_"); r = ""
  for (i = 1; i <= n; i++) r = r toupper(substr(parts[i], 1, 1)) substr(parts[i], 2)
  return r
}
function flush(   t, f, i, banner) {
  t = camel(table)
  banner = "// =================================================================================\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n// =================================================================================\n"
  f = out "/dao/" table ".go"
  printf "package dao\n\nimport \"context\"\n\n// %sDao is the data access object for table %s.\ntype %sDao struct{ table string }\n\n// %s is the object of table %s.\nvar %s = %sDao{table: \"%s\"}\n\n// Ctx is the context.\nfunc (d %sDao) Ctx(ctx context.Context) context.Context { return ctx }\n", t, table, t, t, table, t, t, table, t > f
  close(f)
  f = out "/dao/internal/" table ".go"
  printf "%s\npackage internal\n\nimport \"context\"\n\n// %sColumns holds the columns of table %s.\ntype %sColumns struct {\n", banner, t, table, t > f
  for (i = 0; i < n; i++) printf "\t%s string // %s\n", camel(col[i]), col[i] > f
  printf "}\n\nvar %sColumnsOf = %sColumns{\n", t, t > f
  for (i = 0; i < n; i++) printf "\t%s: \"%s\",\n", camel(col[i]), col[i] > f
  printf "}\n\n// %sDao is the data access object for table %s.\ntype %sDao struct {\n\ttable   string\n\tgroup   string\n\tcolumns %sColumns\n}\n\n// Table returns the table.\nfunc (dao *%sDao) Table() string { return dao.table }\n\n// Group returns the group.\nfunc (dao *%sDao) Group() string { return dao.group }\n\n// Columns returns the columns.\nfunc (dao *%sDao) Columns() %sColumns { return dao.columns }\n\n// Ctx returns the context.\nfunc (dao *%sDao) Ctx(ctx context.Context) context.Context { return ctx }\n", t, t, table, t, t, t, t, t, t, t > f
  close(f)
  f = out "/model/do/" table ".go"
  printf "%s\npackage do\n\n// %s is the golang structure of table %s for DAO operations like Where/Data.\ntype %s struct {\n\tMeta struct{} `orm:\"table:%s, do:true\"`\n", banner, t, table, t, table > f
  for (i = 0; i < n; i++) printf "\t%s interface{} // %s\n", camel(col[i]), type[i] > f
  printf "}\n" > f
  close(f)
  f = out "/model/entity/" table ".go"
  printf "%s\npackage entity\n\n// %s is the golang structure for table %s.\ntype %s struct {\n", banner, t, table, t > f
  for (i = 0; i < n; i++) printf "\t%s string `json:\"%s\"` // %s\n", camel(col[i]), col[i], type[i] > f
  printf "}\n" > f
  close(f)
}
$1 != table { if (table != "") flush(); table = $1; n = 0 }
{ col[n] = $2; type[n] = $3; n++ }
END { if (table != "") flush() }
'
goimports -l -w "$out" >/dev/null
