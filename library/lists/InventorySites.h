// The inventory sites of a company that keeps its stock in several places:
// each site has a name, an active flag, a description, a contact, phone,
// fax and e-mail, and a postal address. Sites are read, added and
// deleted, never modified: the five texts can be set only while a site is
// New. A site never has a parent or children: its FullName and key are
// its name and its level is 0. The company root makes its master
// collection and files it under "InventorySites" (list type 57 has no
// catalogue key); every instance queries, only the master adds and
// commits. QuickBooks takes no MaxReturned in a site query, so none is
// ever written.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class Address;

class InventorySite final : public ListObject<InventorySite> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "InventorySite",
        .class_name = "InventorySite",
        .collection_context = "InventorySite",
        .object_context = "InventorySite",
        .mirror_table = "InventorySite",
        .registry_key = "InventorySites",
        .object_type = ywObjectTypeInventorySite,
        .list_type = ywListInventorySites,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
        .queries = {.max_returned = false},
    };
    static std::span<const Field<InventorySite>> Fields();

    InventorySite();
    ~InventorySite() override;

    // The site's own address record (New and empty at first).
    std::shared_ptr<quadrel::Address> Address() const { return address_; }

    // Set only while the site is New (0x800403EA, source "InventorySite",
    // after).
    const std::string& SiteDesc() const noexcept { return site_desc_; }
    void SetSiteDesc(std::string v) { Change(&InventorySite::site_desc_, std::move(v)); }
    const std::string& Contact() const noexcept { return contact_; }
    void SetContact(std::string v) { Change(&InventorySite::contact_, std::move(v)); }
    const std::string& Phone() const noexcept { return phone_; }
    void SetPhone(std::string v) { Change(&InventorySite::phone_, std::move(v)); }
    const std::string& Fax() const noexcept { return fax_; }
    void SetFax(std::string v) { Change(&InventorySite::fax_, std::move(v)); }
    const std::string& Email() const noexcept { return email_; }
    void SetEmail(std::string v) { Change(&InventorySite::email_, std::move(v)); }

private:
    friend struct InventorySiteRows;

    std::shared_ptr<quadrel::Address> address_;
    std::string site_desc_;
    std::string contact_;
    std::string phone_;
    std::string fax_;
    std::string email_;
};

// The sixteen values of a new site, each optional.
struct InventorySiteValues {
    std::string name;
    bool is_active = true;
    std::string site_desc, contact, phone, fax, email;
    std::string line1, line2, line3, line4, line5, city, state, postal_code, country;
};

class InventorySites final : public ListCollection<InventorySite> {
public:
    // A new site filed under its name (master collection only: 0x800403FD,
    // source "InventorySite"), with the five texts and every address part
    // given. Nothing is checked or sent before Commit.
    Pointer Add(const InventorySiteValues& values);
    Pointer Add(std::string name = {}, bool is_active = true);
};

}  // namespace quadrel
