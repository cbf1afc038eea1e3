// The reader of the event messages QuickBooks delivers to a subscriber.
//
// When a subscribed event happens, QuickBooks calls the client's callback
// with a small qbXML document; the client hands its text to
// qbEvent::ParseXML and reads the kind of event (data, company file or menu
// entry), the company file, the host product and versions, the tag of the
// chosen menu entry and the flags of a company-file event. Every member is
// also a plain value the caller may set; a parse sets only what its kind
// carries and clears nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/OleDate.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

enum qbEventTypes : std::int32_t {
    qbEventData = 1,
    qbEventUI = 2,
    qbEventUIExtension = 3,
};

class qbEvent {
public:
    std::int32_t EventType() const noexcept { return event_type_; }
    void SetEventType(std::int32_t type) noexcept { event_type_ = type; }
    const std::string& CompanyPath() const noexcept { return company_path_; }
    void SetCompanyPath(std::string path) { company_path_ = std::move(path); }
    const std::string& ProductName() const noexcept { return product_name_; }
    void SetProductName(std::string name) { product_name_ = std::move(name); }
    const std::string& MajorVersion() const noexcept { return major_version_; }
    void SetMajorVersion(std::string version) { major_version_ = std::move(version); }
    const std::string& MinorVersion() const noexcept { return minor_version_; }
    void SetMinorVersion(std::string version) { minor_version_ = std::move(version); }
    bool CompanyfileOpened() const noexcept { return company_file_opened_; }
    void SetCompanyfileOpened(bool opened) noexcept { company_file_opened_ = opened; }
    bool AutomaticLogin() const noexcept { return automatic_login_; }
    void SetAutomaticLogin(bool on) noexcept { automatic_login_ = on; }
    bool NewCompany() const noexcept { return new_company_; }
    void SetNewCompany(bool on) noexcept { new_company_ = on; }
    const std::string& EventTag() const noexcept { return event_tag_; }
    void SetEventTag(std::string tag) { event_tag_ = std::move(tag); }

    // Held for the caller; a parse does not fill them.
    OleDate DataEventRecoveryTime() const noexcept { return data_event_recovery_time_; }
    void SetDataEventRecoveryTime(OleDate t) noexcept { data_event_recovery_time_ = t; }
    OleDate LastRestoreTime() const noexcept { return last_restore_time_; }
    void SetLastRestoreTime(OleDate t) noexcept { last_restore_time_ = t; }
    OleDate LastCondenseTime() const noexcept { return last_condense_time_; }
    void SetLastCondenseTime(OleDate t) noexcept { last_condense_time_ = t; }
    const std::string& ListID() const noexcept { return list_id_; }
    void SetListID(std::string id) { list_id_ = std::move(id); }
    const std::string& AfterMergeListID() const noexcept { return after_merge_list_id_; }
    void SetAfterMergeListID(std::string id) { after_merge_list_id_ = std::move(id); }
    const std::string& TxnId() const noexcept { return txn_id_; }
    void SetTxnId(std::string id) { txn_id_ = std::move(id); }
    const std::string& RefNumber() const noexcept { return ref_number_; }
    void SetRefNumber(std::string ref) { ref_number_ = std::move(ref); }
    // qbListEventOperations (1 add, 2 modify, 3 delete, 4 merge) and
    // qbTxnEventOperations (1 add, 2 modify, 3 delete).
    std::int32_t qbListEventOp() const noexcept { return list_event_op_; }
    void SetqbListEventOp(std::int32_t op) noexcept { list_event_op_ = op; }
    std::int32_t qbTxnEventOp() const noexcept { return txn_event_op_; }
    void SetqbTxnEventOp(std::int32_t op) noexcept { txn_event_op_ = op; }

    // Reads an event message: the XML declaration, the qbXML processing
    // instruction, then QBXML / QBXMLEvents / the event element, whose
    // children are read by position (path, host, then the tag or the
    // company-file event). A message that lacks a node it reads raises the
    // platform's object-not-set error, the properties set before it staying
    // set; a flag text that is neither a flag word nor a number raises a
    // type mismatch.
    void ParseXML(std::string_view event_xml);

private:
    std::int32_t event_type_ = 0;
    std::string company_path_;
    std::string product_name_;
    std::string major_version_;
    std::string minor_version_;
    bool company_file_opened_ = false;
    bool automatic_login_ = false;
    bool new_company_ = false;
    std::string event_tag_;
    OleDate data_event_recovery_time_;
    OleDate last_restore_time_;
    OleDate last_condense_time_;
    std::string list_id_;
    std::string after_merge_list_id_;
    std::string txn_id_;
    std::string ref_number_;
    std::int32_t list_event_op_ = 0;
    std::int32_t txn_event_op_ = 0;
    std::shared_ptr<platform::XmlDocument> document_;
};

}  // namespace quadrel
