#pragma once

#include <QString>
#include <QStringList>

// Where a page's order form is posted, and the rules by which the page options
// derive it and rewrite the e-mail and script boxes when it is chosen. Every
// function here is pure: it takes the boxes' state and gives the new state.

enum class FormActionKind { HostedScript, MerchantAccount, FormMailOther };

// The addresses of the form-script list. Their hosts are settings; schemes and
// paths are fixed.
struct FormScripts
{
    QString hostedScriptAltUrl; // plain HTTP address of the hosted form script
    QString hostedScriptUrl;    // HTTPS address of the hosted form script
    QString paymentPageUrl;     // the merchant account's payment page
    QString gatewayCartUrl;     // a payment gateway's cart page

    static QString formMailPath() { return QStringLiteral("/cgi-bin/form/FormMail.pl"); }

    // The built-in hosts.
    static FormScripts defaults();
    // The hosts from the program's settings ("formScripts/hostedHost",
    // "formScripts/paymentHost", "formScripts/gatewayHost"), the built-in ones
    // where a setting is missing.
    static FormScripts fromSettings();
    static FormScripts withHosts(const QString &hostedHost, const QString &paymentHost,
                                 const QString &gatewayHost);

    // The entries of the script box, in order.
    QStringList list() const;

    bool operator==(const FormScripts &) const = default;
};

namespace FormActionTexts {
inline QString merchantConfigured() { return QStringLiteral(" Merchant Configured"); }
inline QString worldpayConfigured() { return QStringLiteral(" Worldpay Configured"); }
inline QString mailBackSubject() { return QStringLiteral(" Mail-Back Subject"); }
inline QString merchantSiteId() { return QStringLiteral(" Merchant Site ID"); }
// Shown when the merchant account is refused by an old cart library.
inline QString merchantRefused()
{
    return QStringLiteral("You need to download the correct update to use Quillmarket with Merchant accounts or other scripts.");
}
// Shown when FormMail/Other, or the script typed at Close, is refused.
inline QString otherRefused()
{
    return QStringLiteral("You need to download the correct update to use Quillmarket with merchant accounts or other scripts.");
}
} // namespace FormActionTexts

// The boxes of the dialog that the form action rewrites, and the two values the
// dialog keeps while it is open.
struct FormActionState
{
    FormActionKind action = FormActionKind::HostedScript;
    QString email;                 // the e-mail box
    bool emailEnabled = true;
    QString script;                // the script box
    QString subjectLabel = FormActionTexts::mailBackSubject();
    QString originalScript;        // the script holder as it was when the dialog opened
    QString savedEmailAddress;     // the address typed before the merchant account was chosen

    bool operator==(const FormActionState &) const = default;
};

// Whether the installed cart library allows the merchant and FormMail actions.
enum class LibraryCheck { Passes, Refuses };

// A state with the message to show (empty when there is none).
struct FormActionOutcome
{
    FormActionState state;
    QString message;
};

namespace FormAction {

// "*" matches any run of characters; letter case is ignored.
bool matches(const QString &text, const QString &pattern);
// The e-mail box holds " Merchant Configured" or " Worldpay Configured".
bool isMerchantMarker(const QString &email);

// The action a page has by its stored e-mail address and script path.
FormActionKind derive(const QString &responseEmail, const QString &scriptPath);

// The user (or the dialog) chooses an action. `check` is the cart library's
// verdict; it matters only for the merchant and FormMail actions.
FormActionOutcome choose(const FormActionState &state, FormActionKind choice, LibraryCheck check,
                         const FormScripts &scripts);

// The dialog opens: boxes filled from the stored values, then the derived
// action chosen.
FormActionOutcome load(const QString &responseEmail, const QString &scriptPath, LibraryCheck check,
                       const FormScripts &scripts);

// Whether Close looks at the cart library for this script box.
bool closeNeedsCheck(const QString &script);
// Close: a script other than the hosted one is refused by an old cart library
// (the hosted action and address replace it), then the kept values are cleared.
FormActionOutcome close(const FormActionState &state, LibraryCheck check, const FormScripts &scripts);

} // namespace FormAction
