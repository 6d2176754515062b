#pragma once

#include <cstddef>

// The part of the libcups 2.x C interface (the ABI that libcups.so.2 exports) that the CUPS
// printer channel calls, declared here so that no build needs the CUPS headers. The functions
// are looked up with dlsym; only their types are declared. Names follow the library's own.
namespace reader::cups_api {

struct http_t;           // a connection to the server (opaque)
struct ipp_t;            // an IPP request or response (opaque)
struct ipp_attribute_t;  // one attribute of it (opaque)
struct http_addrlist_t;  // a list of addresses (opaque)

struct cups_option_t {
  char* name;
  char* value;
};

struct cups_dest_t {
  char* name;
  char* instance;
  int is_default;
  int num_options;
  cups_option_t* options;
};

// The enumerations are C enums, passed and returned as int.
using http_encryption_t = int;
using http_status_t = int;
using ipp_status_t = int;
using ipp_op_t = int;
using ipp_tag_t = int;
using http_uri_coding_t = int;

constexpr http_status_t HTTP_STATUS_CONTINUE = 100;
constexpr http_uri_coding_t HTTP_URI_CODING_ALL = 15;
constexpr ipp_status_t IPP_STATUS_OK = 0x0000;
// successful-ok-* ends where the redirection statuses begin.
constexpr ipp_status_t IPP_STATUS_REDIRECTION_OTHER_SITE = 0x0200;
constexpr ipp_op_t IPP_OP_CREATE_JOB = 0x0005;
constexpr ipp_op_t IPP_OP_GET_PRINTER_ATTRIBUTES = 0x000B;
constexpr ipp_tag_t IPP_TAG_ZERO = 0x00;
constexpr ipp_tag_t IPP_TAG_OPERATION = 0x01;
constexpr ipp_tag_t IPP_TAG_JOB = 0x02;
constexpr ipp_tag_t IPP_TAG_INTEGER = 0x21;
constexpr ipp_tag_t IPP_TAG_BOOLEAN = 0x22;
constexpr ipp_tag_t IPP_TAG_ENUM = 0x23;
constexpr ipp_tag_t IPP_TAG_NAME = 0x42;
constexpr ipp_tag_t IPP_TAG_KEYWORD = 0x44;
constexpr ipp_tag_t IPP_TAG_URI = 0x45;
constexpr const char* CUPS_FORMAT_RAW = "application/vnd.cups-raw";
// IPP printer-state 5: stopped.
constexpr int IPP_PSTATE_STOPPED = 5;

extern "C" {
// Called when a wait on the connection has seen nothing for the connection's timeout: non-zero
// waits on, zero gives up.
typedef int (*http_timeout_cb_t)(http_t* http, void* user_data);

typedef const char* (*cupsServer_t)();
typedef const char* (*cupsUser_t)();
typedef int (*ippPort_t)();
typedef http_encryption_t (*cupsEncryption_t)();
typedef http_t* (*httpConnect2_t)(const char* host, int port, http_addrlist_t* addrlist, int family,
                                  http_encryption_t encryption, int blocking, int msec,
                                  int* cancel);
typedef void (*httpSetTimeout_t)(http_t* http, double timeout, http_timeout_cb_t cb,
                                 void* user_data);
typedef void (*httpClose_t)(http_t* http);
typedef int (*httpAssembleURIf_t)(http_uri_coding_t encoding, char* uri, int urilen,
                                  const char* scheme, const char* username, const char* host,
                                  int port, const char* resourcef, ...);

typedef cups_dest_t* (*cupsGetNamedDest_t)(http_t* http, const char* name, const char* instance);
typedef void (*cupsFreeDests_t)(int num_dests, cups_dest_t* dests);

typedef ipp_t* (*ippNewRequest_t)(ipp_op_t op);
typedef ipp_attribute_t* (*ippAddString_t)(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag,
                                           const char* name, const char* language,
                                           const char* value);
typedef ipp_attribute_t* (*ippAddStrings_t)(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag,
                                            const char* name, int num_values, const char* language,
                                            const char* const* values);
// Sends the request (and frees it); the response, or null.
typedef ipp_t* (*cupsDoRequest_t)(http_t* http, ipp_t* request, const char* resource);
typedef ipp_status_t (*ippGetStatusCode_t)(ipp_t* ipp);
typedef ipp_attribute_t* (*ippFindAttribute_t)(ipp_t* ipp, const char* name, ipp_tag_t type);
typedef int (*ippGetBoolean_t)(ipp_attribute_t* attr, int element);
typedef int (*ippGetInteger_t)(ipp_attribute_t* attr, int element);
typedef void (*ippDelete_t)(ipp_t* ipp);

typedef http_status_t (*cupsStartDocument_t)(http_t* http, const char* name, int job_id,
                                             const char* docname, const char* format,
                                             int last_document);
typedef http_status_t (*cupsWriteRequestData_t)(http_t* http, const char* buffer, size_t length);
typedef ipp_status_t (*cupsFinishDocument_t)(http_t* http, const char* name);
typedef ipp_status_t (*cupsCancelJob2_t)(http_t* http, const char* name, int job_id, int purge);
}

}  // namespace reader::cups_api
