import { useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { KeptReadView } from "../KeptReadView";
import { ConsentList, type ConsentFormKind } from "./ConsentList";
import type { ConsentDeps } from "./consentDeps";
import type { LedgerStudent } from "./consentForm";
import { RecordConsentForm } from "./RecordConsentForm";
import { WithdrawConsentForm } from "./WithdrawConsentForm";

export type { ConsentDeps } from "./consentDeps";

type OpenForm = { kind: ConsentFormKind; student: LedgerStudent } | null;

export function ConsentScreen({ deps, schoolId }: { deps: ConsentDeps; schoolId: string }) {
  const { t } = useI18n();
  const read = useScreenRead(() => deps.workspace.consents(schoolId), [deps, schoolId]);
  const [open, setOpen] = useState<OpenForm>(null);

  // Finishing or cancelling a form closes it and reads the ledger again.
  const close = () => {
    setOpen(null);
    read.reload();
  };

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-consent">
      <h1>{t("admin.tab.consent")}</h1>
      <p className="vx-admin-lead">{t("desktop.admin.consent.lead")}</p>
      <KeptReadView state={read.state} reload={read.reload}>
        {(ledger) => (
          <>
            {ledger.currentNotice ? (
              <p className="vx-muted">
                {t("admin.consent.currentNotice", {
                  version: String(ledger.currentNotice.version),
                })}
              </p>
            ) : (
              <p className="vx-notice vx-notice--warning">{t("admin.consent.noNotice")}</p>
            )}
            {open?.kind === "record" && ledger.currentNotice ? (
              <RecordConsentForm
                key={open.student.membershipId}
                deps={deps}
                schoolId={schoolId}
                student={open.student}
                noticeId={ledger.currentNotice.id}
                onDone={close}
              />
            ) : null}
            {open?.kind === "withdraw" ? (
              <WithdrawConsentForm
                key={open.student.membershipId}
                deps={deps}
                schoolId={schoolId}
                student={open.student}
                onDone={close}
              />
            ) : null}
            <ConsentList
              students={ledger.students}
              noticeInForce={ledger.currentNotice !== null}
              formOpen={open !== null}
              onOpen={(kind, student) => setOpen({ kind, student })}
            />
          </>
        )}
      </KeptReadView>
    </section>
  );
}
