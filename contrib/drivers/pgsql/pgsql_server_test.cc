/*
 * Runs the driver against a real PostgreSQL server and checks both what comes back and, in some
 * tests, the SQL that was sent. Tests set up their tables through AdminExec, whose pool bypasses
 * the recorder, and then work through db_, whose statements Sent() returns. The recorder is shared
 * by the tests of a process, so a test that inspects exact statements first calls Sent() to move
 * past older ones. Each test returns at once when db_ is null, as it is when the fixture gets no
 * server link.
 */
#include <gtest/gtest.h>


#include "contrib/drivers/pgsql/pgsql_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace pgsql {
namespace {

TEST_F(PgsqlServer, TablesAndFieldsOfSakila) {
  if (db_ == nullptr) return;
  const std::string sakila = SakilaIn(ns_);
  // Stops here if the dump was missing or filtered down to little, instead of failing later on
  // each table name.
  ASSERT_GT(sakila.size(), 10000u);
  AdminExec(sakila);
  (void)Sent();
  auto [tables, err] = db_->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  const std::vector<std::string> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // The relkind filter takes ordinary and partitioned tables, which leaves views out; the
  // relpartbound test leaves out the partitions of a partitioned table.
  EXPECT_EQ(sent[0],
            "SELECT c.relname FROM pg_class c INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE n.nspname = '" +
                ns_ + "' AND c.relkind IN ('r', 'p') AND c.relpartbound IS NULL ORDER BY c.relname");
  for (const char* t : {"actor", "address", "category", "city", "country", "customer", "film", "film_actor",
                        "film_category", "inventory", "language", "payment", "rental", "staff", "store"}) {
    EXPECT_TRUE(std::find(tables.begin(), tables.end(), t) != tables.end()) << t;
  }
  EXPECT_TRUE(std::find(tables.begin(), tables.end(), "actor_info") == tables.end()) << "views are no tables";

  auto [fields, ferr] = db_->TableFields(rt::Background(), "film_actor");
  ASSERT_EQ(ferr, nullptr) << testutil::ErrorText(ferr);
  ASSERT_EQ(fields.Len(), 3);
  // actor_id leads both the primary key and a foreign key: "pri" once.
  EXPECT_EQ(fields.Find(std::string("actor_id"))->Key, "pri");
  // Only the leading column of a composite key is marked. film_id is the second part of
  // film_actor's key and stays empty, so DoInsert finds a single "pri" column.
  EXPECT_EQ(fields.Find(std::string("film_id"))->Key, "");
  // Index counts from 0, so the last of three columns has 2.
  EXPECT_EQ(fields.Find(std::string("last_update"))->Index, 2);

  auto [film, filmerr] = db_->TableFields(rt::Background(), "film");
  ASSERT_EQ(filmerr, nullptr);
  const ydb::TableField* id = film.Find(std::string("film_id"));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->Index, 0);
  EXPECT_EQ(id->Type, "int4");
  EXPECT_FALSE(id->Null);
  EXPECT_EQ(id->Key, "pri");
  // A serial column's default is a nextval call; only that word is checked, not the sequence's
  // name.
  EXPECT_NE(yconv::String(id->Default).find("nextval"), std::string::npos);
  EXPECT_TRUE(film.Find(std::string("original_language_id"))->Null);
  EXPECT_EQ(film.Find(std::string("language_id"))->Key, "") << "a foreign key is no primary key";
  // A type defined by the schema is reported under its own name.
  EXPECT_EQ(film.Find(std::string("rating"))->Type, "mpaa_rating");
  // Covers the remaining columns too, among them foreign keys and indexed ones, so that a stray
  // mark on one of them is caught.
  for (const auto& [name, f] : film) {
    if (name != "film_id") {
      EXPECT_EQ(f.Key, "") << name;
    }
  }
}

// Two tables share the name t in different schemas. A catalogue read that matched by table name
// alone would mix x, y and z into the result.
TEST_F(PgsqlServer, FieldsComeFromTheNamespaceOnly) {
  if (db_ == nullptr) return;
  AdminExec("CREATE SCHEMA IF NOT EXISTS " + ns_ + "_other; CREATE TABLE " + ns_ +
            "_other.t (x text, y text, z text); CREATE TABLE " + ns_ + ".t (id serial PRIMARY KEY, a int)");
  auto [fields, err] = db_->TableFields(rt::Background(), "t");
  // Dropped before the assertions, because a failing ASSERT returns at once and TearDown drops
  // only the test's own namespace.
  AdminExec("DROP SCHEMA " + ns_ + "_other CASCADE");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(fields.Len(), 2);
  EXPECT_EQ(fields.Find(std::string("id"))->Key, "pri");
  EXPECT_EQ(fields.Find(std::string("a"))->Index, 1);
  EXPECT_EQ(fields.Find(std::string("x")), nullptr);
}

// Schema names go into the catalogue query as quoted literals. A quote or backslash that ended the
// literal early would cause a syntax error or, with OR '1'='1', match everything; the test asks
// for no error and no rows.
TEST_F(PgsqlServer, HostileNamesInTheCatalogueAreOnlyNames) {
  if (db_ == nullptr) return;
  // Gives a widened condition something to find, so that an empty answer means the name matched
  // nothing.
  AdminExec("CREATE TABLE " + ns_ + ".t (id int PRIMARY KEY)");
  // Blanks the layer refuses before any statement.
  for (const char* name : {"x'or'1'='1", "t'OR'1'='1'--", "a\\'OR'1'='1'--", "t\\"}) {
    auto [fields, err] = db_->TableFields(rt::Background(), name);
    ASSERT_EQ(err, nullptr) << name << ": " << testutil::ErrorText(err);
    EXPECT_EQ(fields.Len(), 0) << name;
    ydb::ConfigNode node = Node();
    node.Namespace = name;
    // The schema under test comes from the node here, so each name needs a database object of its
    // own.
    auto [tables, terr] = NewDB(node)->Tables(rt::Background());
    ASSERT_EQ(terr, nullptr) << name << ": " << testutil::ErrorText(terr);
    EXPECT_EQ(tables.Len(), 0) << name;
  }
}

TEST_F(PgsqlServer, ResultsReadAsTheirKinds) {
  if (db_ == nullptr) return;
  AdminExec("CREATE TABLE " + ns_ +
            ".k (id int4, flag bool, ids int4[], big int8[], span interval, data bytea, amount numeric(10,2))");
  // The server receives \x00ff, the hex form of the two bytes 0 and 255.
  AdminExec("INSERT INTO " + ns_ + ".k VALUES (7, false, '{1,2,3}', '{4,5}', '1 day 02:00:00', '\\x00ff', 12.50)");
  // The bare name k resolves because the node's Namespace becomes the session's search path.
  auto [row, err] = db_->GetOne(rt::Background(), "SELECT * FROM k WHERE id=?", {rt::Int(7)});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(row.Get("flag")->Bool(), false);
  const rt::Any flag = row.Get("flag")->Val();
  // Asks for the held type itself: a value kept as text would give null here even if Bool()
  // converted it correctly.
  ASSERT_NE(flag.As<bool>(), nullptr);
  EXPECT_FALSE(*flag.As<bool>());
  EXPECT_EQ(yconv::Ints(row.Get("ids")->Val()), (rt::Slice<rt::Int>{1, 2, 3}));
  EXPECT_EQ(yconv::Int64s(row.Get("big")->Val()), (rt::Slice<std::int64_t>{4, 5}));
  EXPECT_EQ(row.Get("span")->String(), "1 day 02:00:00");
  // The length is given because the first byte is zero and would otherwise end the string.
  EXPECT_EQ(row.Get("data")->String(), std::string("\0\xff", 2));
  // The trailing zero shows that the numeric was not passed through a floating-point value.
  EXPECT_EQ(row.Get("amount")->String(), "12.50");
}

// Only the second of the three question marks is a placeholder: the first is the jsonb key
// operator and the third is inside a literal. Row 1 has the key but fails id > 1, and row 3 lacks
// it, so row 2 alone remains. Counting the operator as a placeholder would give it the argument 1.
TEST_F(PgsqlServer, JsonbOperatorBeforeAPlaceholderFindsTheRightRow) {
  if (db_ == nullptr) return;
  AdminExec("CREATE TABLE " + ns_ + ".j (id int, data text)");
  AdminExec("INSERT INTO " + ns_ + ".j VALUES (1, '{\"a\": 1}'), (2, '{\"a\": 2}'), (3, '{\"b\": 1}')");
  auto [rows, err] = db_->GetAll(rt::Background(),
                                 "SELECT id FROM j WHERE data::jsonb ? 'a' AND id > ? AND data <> '?' ORDER BY id",
                                 {rt::Int(1)});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(rows.Len(), 1);
  EXPECT_EQ(rows[0].Get("id")->Int64(), 2);
  // PostgreSQL itself rejects the form LIMIT 1,2, so it must be rewritten on the way. It means
  // skip one row and take two, which gives ids 2 and 3.
  auto [paged, perr] = db_->GetAll(rt::Background(), "SELECT id FROM j ORDER BY id LIMIT 1,2");
  ASSERT_EQ(perr, nullptr) << testutil::ErrorText(perr);
  ASSERT_EQ(paged.Len(), 2);
  EXPECT_EQ(paged[0].Get("id")->Int64(), 2);
}

// Asks the server for its settings, which shows that Namespace and Timezone reached the session
// and not just the configuration.
TEST_F(PgsqlServer, SessionSettingsOfTheNode) {
  if (db_ == nullptr) return;
  ydb::ConfigNode node = Node();
  node.Timezone = "UTC";
  rt::Ptr<ydb::DB> db = NewDB(node);
  auto [path, err] = db->GetValue(rt::Background(), "SHOW search_path");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(path.String(), ns_);
  auto [zone, zerr] = db->GetValue(rt::Background(), "SHOW timezone");
  ASSERT_EQ(zerr, nullptr);
  EXPECT_EQ(zone.String(), "UTC");
}

TEST_F(PgsqlServer, RefusedLoginsShowNoPassword) {
  if (db_ == nullptr) return;
  struct Case {
    std::string what;
    std::function<void(ydb::ConfigNode&)> change;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"wrong password", [](ydb::ConfigNode& n) { n.Pass = "wrong secret"; }, "password authentication failed"},
      {"closed port",
       [](ydb::ConfigNode& n) {
         // Both cases use the same password, so one search below serves them. Its blank also makes
         // it a value that Source has to quote.
         n.Pass = "wrong secret";
         n.Port = "1";
       },
       "Connection refused"},
  };
  for (const Case& c : cases) {
    ydb::ConfigNode node = Node();
    c.change(node);
    // NewDB is expected to succeed even with a bad login; the failure appears with the first
    // query.
    auto [value, err] = NewDB(node)->GetValue(rt::Background(), "SELECT 1");
    ASSERT_NE(err, nullptr) << c.what;
    const std::string text = rt::Sprintf("%+v", err);
    // The cause has to be present as well, so an empty or unrelated error text cannot pass the
    // password check.
    EXPECT_NE(text.find(c.cause), std::string::npos) << c.what << ": " << text;
    EXPECT_EQ(text.find("wrong secret"), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(PgsqlServer, InsertsReadTheirKeyBack) {
  if (db_ == nullptr) return;
  AdminExec("CREATE TABLE " + ns_ + ".owner (id serial PRIMARY KEY)");
  AdminExec("INSERT INTO " + ns_ + ".owner DEFAULT VALUES");
  // The first column is a foreign key; the key is the later serial column.
  AdminExec("CREATE TABLE " + ns_ + ".item (owner_id int REFERENCES " + ns_ +
            ".owner(id), id serial PRIMARY KEY, name text)");
  AdminExec("CREATE TABLE " + ns_ + ".tag (code varchar(8) PRIMARY KEY, name text)");
  // The next key is therefore 41. It differs from owner_id, which is 1, so reading back the wrong
  // column would show.
  AdminExec("SELECT setval('" + ns_ + ".item_id_seq', 40)");
  (void)Sent();
  ydb::DoInsertOption plain{};
  auto [r, err] = db_->DoInsert(rt::Background(), nullptr, "item",
                                rt::Slice<rt::AnyMap>{rt::AnyMap{{"owner_id", rt::Any(rt::Int(1))},
                                                                 {"name", rt::Any("a")}}},
                                plain);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [id, ierr] = r.LastInsertId();
  EXPECT_EQ(ierr, nullptr) << testutil::ErrorText(ierr);
  EXPECT_EQ(id, 41);
  EXPECT_EQ(r.RowsAffected().value, 1);
  std::vector<std::string> sent = Sent();
  // The list can also hold the catalogue reads made by TableFields, so only the last statement is
  // examined.
  ASSERT_FALSE(sent.empty());
  // The name id is plain, so ReturningName leaves it unquoted.
  EXPECT_TRUE(sent.back().ends_with(" RETURNING id")) << sent.back();

  // A text key inserts; only its insert id fails.
  auto [t, terr] = db_->DoInsert(rt::Background(), nullptr, "tag",
                                 rt::Slice<rt::AnyMap>{rt::AnyMap{{"code", rt::Any("x")}, {"name", rt::Any("y")}}},
                                 plain);
  // The row is written in spite of the text key; the error waits in the result until LastInsertId
  // is asked for.
  ASSERT_EQ(terr, nullptr) << testutil::ErrorText(terr);
  auto [tid, tiderr] = t.LastInsertId();
  ASSERT_NE(tiderr, nullptr);
  EXPECT_EQ(yerror::Code(tiderr).Code(), 59);
  EXPECT_EQ(tiderr->Error(), "LastInsertId is not supported by primary key type: varchar");

  // Inside a transaction the core's statement runs, without RETURNING.
  (void)Sent();
  rt::error txerr = db_->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX>) -> rt::error {
    // The link is null, so DoExec learns of the transaction from ctx. Passing the outer context
    // would take the RETURNING path on another connection.
    auto [res, e] = db_->DoInsert(ctx, nullptr, "item",
                                  rt::Slice<rt::AnyMap>{rt::AnyMap{{"name", rt::Any("in tx")}}}, plain);
    return e;
  });
  ASSERT_EQ(txerr, nullptr) << testutil::ErrorText(txerr);
  sent = Sent();
  bool returning = false;
  for (const std::string& s : sent) {
    returning = returning || s.find("RETURNING") != std::string::npos;
    if (s.find("RETURNING") != std::string::npos) ADD_FAILURE() << s;
  }
  EXPECT_FALSE(returning);
  auto [n, nerr] = db_->GetValue(rt::Background(), "SELECT count(*) FROM item");
  // One row from the first insert and one from the committed transaction.
  EXPECT_EQ(n.Int64(), 2);
}

// The option is checked at the top of DoInsert, before the field lookup, so each refusal comes
// back without a statement being sent.
TEST_F(PgsqlServer, ReplaceSaveAndIgnoreAreRefused) {
  if (db_ == nullptr) return;
  AdminExec("CREATE TABLE " + ns_ + ".r (id int PRIMARY KEY)");
  struct Case {
    ydb::InsertOption option;
    std::string message;
  };
  const std::vector<Case> cases = {
      {ydb::InsertOptionReplace, "Replace operation is not supported by pgsql driver"},
      {ydb::InsertOptionSave, "Save operation is not supported by pgsql driver"},
      {ydb::InsertOptionIgnore, "Insert ignore operation is not supported by pgsql driver"},
  };
  for (const Case& c : cases) {
    ydb::DoInsertOption opt{};
    opt.InsertOption = c.option;
    auto [r, err] = db_->DoInsert(rt::Background(), nullptr, "r",
                                  rt::Slice<rt::AnyMap>{rt::AnyMap{{"id", rt::Any(rt::Int(1))}}}, opt);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(yerror::Code(err).Code(), 59);
    EXPECT_EQ(err->Error(), c.message);
  }
  // An empty table confirms that none of the three fell back to a plain insert.
  auto [n, nerr] = db_->GetValue(rt::Background(), "SELECT count(*) FROM r");
  EXPECT_EQ(n.Int64(), 0);
}

TEST_F(PgsqlServer, SavePointsWithQuotedNames) {
  if (db_ == nullptr) return;
  AdminExec("CREATE TABLE " + ns_ + ".s (id int)");
  rt::error err = db_->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) -> rt::error {
    if (auto [r, e] = tx->Exec("INSERT INTO s VALUES (1)"); e) return e;
    if (rt::error e = tx->SavePoint("before_two")) return e;
    if (auto [r, e] = tx->Exec("INSERT INTO s VALUES (2)"); e) return e;
    // Returns no error when the rollback works, so the transaction commits with what came before
    // the savepoint.
    return tx->RollbackTo("before_two");
  });
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  const std::vector<std::string> sent = Sent();
  EXPECT_TRUE(std::find(sent.begin(), sent.end(), "SAVEPOINT \"before_two\"") != sent.end());
  // Joins the ids instead of counting them, so the check tells row 1 from row 2.
  auto [n, nerr] = db_->GetValue(rt::Background(), "SELECT string_agg(id::text, ',') FROM s");
  EXPECT_EQ(n.String(), "1");
}

TEST_F(PgsqlServer, HostileIdentifiersAndValues) {
  if (db_ == nullptr) return;
  // The layer refuses blanks in table names; the column may hold them.
  const std::string table = "we\"ird`t`--';";
  // Holds a double quote, backticks, a comment start and a lone single quote. A placeholder scan
  // that ignored double-quoted names would take what follows for a comment or a literal and miss
  // the ? marks.
  const std::string column = "c\"ol `x` -- '";
  // Wraps a name in double quotes and doubles the inner ones: we"ird becomes "we""ird".
  const auto quote = [](const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  AdminExec("CREATE TABLE " + ns_ + "." + quote(table) + " (id serial PRIMARY KEY, " + quote(column) +
            " text, b bytea)");
  // The ? and $1 inside the value must stay data, and the last four bytes are one UTF-8 character
  // outside the basic plane.
  const std::string value = "it's \\ \"q\" ? $1 -- ; DROP TABLE x; \xf0\x9f\x98\x80";
  // Five bytes: a, zero, b, a backslash and a single quote. Without the length the string would
  // stop at the zero.
  const std::string bytes_text("a\0b\\'", 5);
  const rt::Bytes bytes(reinterpret_cast<const std::uint8_t*>(bytes_text.data()),
                        reinterpret_cast<const std::uint8_t*>(bytes_text.data()) + bytes_text.size());
  // Names with quotes are written by the caller; the values are arguments.
  auto [r, err] = db_->Exec(rt::Background(),
                            "INSERT INTO " + quote(table) + " (" + quote(column) + ", b) VALUES (?, ?)",
                            {value, bytes});
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  auto [row, gerr] = db_->GetOne(rt::Background(),
                                 "SELECT " + quote(column) + " AS v, b FROM " + quote(table) + " WHERE " +
                                     quote(column) + " = ?",
                                 {value});
  ASSERT_EQ(gerr, nullptr) << testutil::ErrorText(gerr);
  EXPECT_EQ(row.Get("v")->String(), value);
  EXPECT_EQ(row.Get("b")->String(), bytes_text);
  auto [count, cerr] = db_->GetValue(rt::Background(),
                                     "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON c.relnamespace = n.oid "
                                     "WHERE n.nspname = ? AND c.relkind = 'r'",
                                     {ns_});
  // Counts ordinary tables only, so the serial column's sequence and the key's index do not add to
  // it.
  EXPECT_EQ(count.Int64(), 1);
}

}  // namespace
}  // namespace pgsql
