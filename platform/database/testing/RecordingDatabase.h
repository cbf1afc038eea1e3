// Test support: a database that records every statement the code under
// test prepares and runs, and can make one insert fail, over a real one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/database/Database.h"

namespace platform::testing {

class RecordingDatabase final : public Database {
public:
    explicit RecordingDatabase(std::shared_ptr<Database> inner) : inner_(std::move(inner)) {}

    // Every statement text prepared, and the text of every run, in order.
    std::vector<std::string> prepared;
    std::vector<std::string> executed;
    // The values bound, as texts, in order.
    std::vector<std::string> bound;
    // The n-th insert run (from 1) fails with the database's generic
    // failure; 0: none fails.
    int fail_insert = 0;

    SqlDialect Dialect() const noexcept override { return inner_->Dialect(); }
    const std::string& Describe() const noexcept override { return inner_->Describe(); }
    std::string QuoteIdentifier(std::string_view name) const override { return inner_->QuoteIdentifier(name); }
    std::optional<std::string> FindTable(std::string_view name) override { return inner_->FindTable(name); }
    std::vector<ColumnInfo> Columns(std::string_view table) override { return inner_->Columns(table); }
    std::unique_ptr<Statement> Prepare(std::string_view sql) override {
        prepared.emplace_back(sql);
        return std::make_unique<Recorded>(*this, inner_->Prepare(sql), std::string(sql));
    }
    void Begin() override { inner_->Begin(); }
    void Commit() override { inner_->Commit(); }
    void Rollback() override { inner_->Rollback(); }
    bool InTransaction() const noexcept override { return inner_->InTransaction(); }
    std::size_t ParameterLimit() const noexcept override { return inner_->ParameterLimit(); }

    // How many runs began with `prefix` ("DELETE FROM \"class\"").
    int Runs(std::string_view prefix) const {
        int n = 0;
        for (const std::string& sql : executed) n += sql.starts_with(prefix) ? 1 : 0;
        return n;
    }

private:
    class Recorded final : public Statement {
    public:
        Recorded(RecordingDatabase& owner, std::unique_ptr<Statement> inner, std::string sql)
            : owner_(owner), inner_(std::move(inner)), sql_(std::move(sql)) {}
        void Bind(std::size_t position, const DbValue& value) override {
            owner_.bound.push_back(DbValueText(value));
            inner_->Bind(position, value);
        }
        void Execute() override {
            owner_.executed.push_back(sql_);
            if (sql_.starts_with("INSERT") && ++owner_.inserts_ == owner_.fail_insert) {
                throw quadrel::Error(database_errors::kProviderFailure, "test", "an insert failed as the test asked");
            }
            inner_->Execute();
        }
        void BindInPlace(std::size_t position, const DbValue& value) override {
            owner_.bound.push_back(DbValueText(value));
            inner_->BindInPlace(position, value);
        }
        bool Next() override { return inner_->Next(); }
        std::size_t ColumnCount() override { return inner_->ColumnCount(); }
        DbValue Column(std::size_t index) override { return inner_->Column(index); }
        std::int64_t ChangedRows() override { return inner_->ChangedRows(); }

    private:
        RecordingDatabase& owner_;
        std::unique_ptr<Statement> inner_;
        std::string sql_;
    };

    std::shared_ptr<Database> inner_;
    int inserts_ = 0;
};

}  // namespace platform::testing
