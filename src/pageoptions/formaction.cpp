/*
 * Builds the form-script addresses from three hosts, derives a page's form action from its stored
 * e-mail and script, and rewrites the dialog's boxes when an action is loaded, chosen or closed.
 * load fills a state and passes the derived action to choose, which dispatches to chooseHosted,
 * chooseMerchant or chooseFormMail. The last two fall back to the hosted action with a message
 * when the library check refuses. close applies the same refusal to any script but the hosted one.
 * It then clears originalScript and savedEmailAddress, which only matter while the dialog is open.
 */
#include "pageoptions/formaction.h"

#include <QSettings>

namespace {

// Functions, not globals: other globals may build addresses before this file's
// statics are set up.
QString hostedPath() { return QStringLiteral("/cgi-bin/form/qmart.pl"); }
QString paymentPath() { return QStringLiteral("/payments/select"); }
QString gatewayPath() { return QStringLiteral("/EFTcart/additem.asp"); }

bool globMatch(QStringView text, QStringView pattern)
{
    // Iterative "*" matcher with backtracking to the last star.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p].toCaseFolded() == text[t].toCaseFolded()) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // On a mismatch the last star takes one more character. For example, "a/qmart.pl"
            // against "*qmart.pl" retries from text positions 1 and 2 until "qmart.pl" lines up.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc**". An empty pattern matches only
    // an empty text.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The two actions that mail the order back: the e-mail box comes back with the
// address it held before a merchant account was chosen.
void chooseMailBack(FormActionState &s, FormActionKind kind)
{
    s.action = kind;
    s.emailEnabled = true;
    s.subjectLabel = FormActionTexts::mailBackSubject();
    if (!s.savedEmailAddress.isEmpty())
        s.email = s.savedEmailAddress;
    // A box still holding a marker text ends up empty rather than keeping it as an address.
    if (FormAction::isMerchantMarker(s.email))
        s.email.clear();
}

FormActionState chooseHosted(FormActionState s, const FormScripts &scripts)
{
    chooseMailBack(s, FormActionKind::HostedScript);
    // Any original script ending in "qmart.pl", whatever its host, is kept. Any other script gives
    // way to the HTTPS hosted address.
    s.script = FormAction::matches(s.originalScript, QStringLiteral("*qmart.pl")) ? s.originalScript
                                                                                  : scripts.hostedScriptUrl;
    return s;
}

FormActionOutcome chooseMerchant(FormActionState s, LibraryCheck check, const FormScripts &scripts)
{
    // On refusal none of the merchant changes below are made; the hosted state is returned with
    // the message.
    if (check == LibraryCheck::Refuses)
        return {chooseHosted(s, scripts), FormActionTexts::merchantRefused()};
    s.action = FormActionKind::MerchantAccount;
    // Only a real address is saved. When the box already holds a marker, the address saved earlier
    // stays.
    if (!FormAction::isMerchantMarker(s.email))
        s.savedEmailAddress = s.email;
    s.email = FormActionTexts::merchantConfigured();
    s.emailEnabled = false;
    s.subjectLabel = FormActionTexts::merchantSiteId();
    // Only hosted-script addresses give way to the payment page; a gateway or other script stays.
    if (FormAction::matches(s.script, QStringLiteral("*qmart.pl*")))
        s.script = scripts.paymentPageUrl;
    return {s, QString()};
}

FormActionOutcome chooseFormMail(FormActionState s, LibraryCheck check, const FormScripts &scripts)
{
    if (check == LibraryCheck::Refuses)
        return {chooseHosted(s, scripts), FormActionTexts::otherRefused()};
    chooseMailBack(s, FormActionKind::FormMailOther);
    // A hosted script or a payment page is no FormMail script: offer our own.
    const bool notFormMail = s.originalScript.isEmpty()
        || FormAction::matches(s.originalScript, QStringLiteral("*/qmart.pl"))
        || FormAction::matches(s.originalScript, QStringLiteral("*worldpay*"))
        || sameText(s.originalScript, scripts.paymentPageUrl);
    // For example, an original script equal to the payment page (case ignored) gives the form-mail
    // path, while any other non-empty script is kept.
    s.script = notFormMail ? FormScripts::formMailPath() : s.originalScript;
    return {s, QString()};
}

} // namespace

FormScripts FormScripts::defaults()
{
    return withHosts(QStringLiteral("forms.example.com"), QStringLiteral("payments.example.com"),
                     QStringLiteral("gateway.example.com"));
}

FormScripts FormScripts::fromSettings()
{
    const FormScripts d = defaults();
    QSettings settings;
    auto host = [&](const char *key, const QString &url) {
        const QString builtIn = url.section(QLatin1Char('/'), 2, 2);
        const QString value = settings.value(QLatin1String(key), builtIn).toString().trimmed();
        return value.isEmpty() ? builtIn : value;
    };
    return withHosts(host("formScripts/hostedHost", d.hostedScriptUrl),
                     host("formScripts/paymentHost", d.paymentPageUrl),
                     host("formScripts/gatewayHost", d.gatewayCartUrl));
}

FormScripts FormScripts::withHosts(const QString &hostedHost, const QString &paymentHost,
                                   const QString &gatewayHost)
{
    FormScripts s;
    s.hostedScriptAltUrl = QStringLiteral("http://") + hostedHost + hostedPath();
    s.hostedScriptUrl = QStringLiteral("https://") + hostedHost + hostedPath();
    s.paymentPageUrl = QStringLiteral("https://") + paymentHost + paymentPath();
    s.gatewayCartUrl = QStringLiteral("http://") + gatewayHost + gatewayPath();
    return s;
}

QStringList FormScripts::list() const
{
    return {hostedScriptAltUrl, hostedScriptUrl, paymentPageUrl, gatewayCartUrl, formMailPath()};
}

namespace FormAction {

bool matches(const QString &text, const QString &pattern)
{
    return globMatch(text, pattern);
}

bool isMerchantMarker(const QString &email)
{
    return sameText(email, FormActionTexts::merchantConfigured())
        || sameText(email, FormActionTexts::worldpayConfigured());
}

FormActionKind derive(const QString &responseEmail, const QString &scriptPath)
{
    // The e-mail marker is tested first, so a merchant page counts as MerchantAccount whatever its
    // script is.
    if (isMerchantMarker(responseEmail))
        return FormActionKind::MerchantAccount;
    if (scriptPath.isEmpty() || matches(scriptPath, QStringLiteral("*qmart.pl")))
        return FormActionKind::HostedScript;
    return FormActionKind::FormMailOther;
}

FormActionOutcome choose(const FormActionState &state, FormActionKind choice, LibraryCheck check,
                         const FormScripts &scripts)
{
    switch (choice) {
    case FormActionKind::MerchantAccount: return chooseMerchant(state, check, scripts);
    case FormActionKind::FormMailOther: return chooseFormMail(state, check, scripts);
    // HostedScript, and any value outside the three cases, ends at the shared return below without
    // looking at the library check.
    case FormActionKind::HostedScript: break;
    }
    return {chooseHosted(state, scripts), QString()};
}

FormActionOutcome load(const QString &responseEmail, const QString &scriptPath, LibraryCheck check,
                       const FormScripts &scripts)
{
    FormActionState s;
    s.email = responseEmail;
    s.script = scriptPath;
    // Kept apart from script so that chooseHosted and chooseFormMail can go back to the address
    // the dialog opened with.
    s.originalScript = scriptPath;
    return choose(s, derive(responseEmail, scriptPath), check, scripts);
}

bool closeNeedsCheck(const QString &script)
{
    return !matches(script, QStringLiteral("*/cgi-bin/form/qmart.pl"));
}

FormActionOutcome close(const FormActionState &state, LibraryCheck check, const FormScripts &scripts)
{
    FormActionOutcome out{state, QString()};
    if (closeNeedsCheck(state.script) && check == LibraryCheck::Refuses) {
        out.state = chooseHosted(state, scripts);
        // chooseHosted may have kept an original script ending in "qmart.pl". Here the refused
        // script is replaced by the HTTPS hosted address in every case.
        out.state.script = scripts.hostedScriptUrl;
        out.message = FormActionTexts::otherRefused();
    }
    // Done in both branches, after chooseHosted has used the kept values.
    out.state.originalScript.clear();
    out.state.savedEmailAddress.clear();
    return out;
}

} // namespace FormAction
