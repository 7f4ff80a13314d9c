import { REASON_MAX } from "../../core/service/catalogue/limits";
import { useEffect, useId, useRef, useState } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { Member } from "../../core/service/catalogue/schoolAdmin";

export interface RoleChangePanelProps {
  member: Member;
  target: "teacher" | "student";
  busy: boolean;
  error: ReactNode;
  onConfirm(reason: string): void;
  onCancel(): void;
}

/** Moves an active member between the teacher and student roles, in two steps. */
export function RoleChangePanel({
  member,
  target,
  busy,
  error,
  onConfirm,
  onCancel,
}: RoleChangePanelProps) {
  const { t, text } = useI18n();
  const [reason, setReason] = useState("");
  const [step, setStep] = useState<"reason" | "confirm">("reason");
  const headingId = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const name = member.displayName;
  const role = text(`admin.role.${target}`);

  useEffect(() => heading.current?.focus(), [step]);

  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId} data-testid="role-change">
      <h2 id={headingId} ref={heading} tabIndex={-1}>
        {t("admin.roleChange.title", { name })}
      </h2>
      <p>{text(`admin.roleChange.effects.${target}`, { name })}</p>
      {step === "reason" ? (
        <>
          <Field label={t("admin.roleChange.reason")}>
            {(control) => (
              <textarea
                {...control}
                data-testid="role-change-reason"
                rows={2}
                maxLength={REASON_MAX}
                value={reason}
                onChange={(event) => setReason(event.target.value)}
              />
            )}
          </Field>
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="role-change-continue"
              disabled={reason.trim() === ""}
              onClick={() => setStep("confirm")}
            >
              {t("admin.roleChange.continue")}
            </button>
            <button type="button" className="vx-button vx-button--secondary" onClick={onCancel}>
              {t("desktop.common.cancel")}
            </button>
          </div>
        </>
      ) : (
        <>
          <p className="vx-notice vx-notice--warning">
            {t("admin.roleChange.confirmText", { name, role, reason: reason.trim() })}
          </p>
          {error}
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--danger"
              data-testid="role-change-confirm"
              disabled={busy}
              aria-busy={busy || undefined}
              onClick={() => onConfirm(reason.trim())}
            >
              {t("admin.roleChange.confirm", { role })}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              disabled={busy}
              onClick={() => setStep("reason")}
            >
              {t("admin.roleChange.back")}
            </button>
          </div>
        </>
      )}
    </section>
  );
}
