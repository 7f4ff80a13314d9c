import { REASON_MAX } from "../../core/service/catalogue/limits";
import { useEffect, useId, useRef, useState } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { Member } from "../../core/service/catalogue/schoolAdmin";
import { capabilityPreview, CAPABILITIES, toggleCapability } from "./rules";

export interface CapabilityEditorProps {
  member: Member;
  busy: boolean;
  error: ReactNode;
  onSave(capabilities: string[], reason: string): void;
  onCancel(): void;
}

export function CapabilityEditor({ member, busy, error, onSave, onCancel }: CapabilityEditorProps) {
  const { t, text } = useI18n();
  const [edited, setEdited] = useState<string[]>(() => [...member.capabilities]);
  const [reason, setReason] = useState("");
  const headingId = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const name = member.displayName;
  const preview = capabilityPreview(member.capabilities, edited);
  const label = (capability: string) => text(`admin.capability.${capability}`);
  const list = (names: string[]) => names.map(label).join(", ");

  useEffect(() => heading.current?.focus(), []);

  return (
    <section
      className="vx-card vx-stack"
      aria-label={t("admin.capabilities.form", { name })}
      data-testid="capability-editor"
    >
      <h2 id={headingId} ref={heading} tabIndex={-1}>
        {t("admin.capabilities.edit", { name })}
      </h2>
      <fieldset className="vx-capabilities" disabled={busy}>
        <legend>{t("admin.capabilities.legend", { name })}</legend>
        {CAPABILITIES.map((capability) => (
          <label key={capability} className="vx-choice">
            <input
              type="checkbox"
              data-testid={`cap-${capability}`}
              checked={edited.includes(capability)}
              onChange={() => setEdited((old) => toggleCapability(old, capability))}
            />
            {label(capability)}
          </label>
        ))}
      </fieldset>
      <div aria-live="polite">
        {preview ? (
          <div className="vx-notice vx-notice--info" data-testid="capability-preview">
            <p className="vx-notice-title">{t("admin.capabilities.effect")}</p>
            {preview.added.length > 0 ? (
              <p>{t("admin.capabilities.added", { list: list(preview.added) })}</p>
            ) : null}
            {preview.removed.length > 0 ? (
              <p>{t("admin.capabilities.removed", { list: list(preview.removed) })}</p>
            ) : null}
            {preview.mfa ? <p>{t("admin.capabilities.mfa")}</p> : null}
          </div>
        ) : null}
      </div>
      <Field label={t("admin.capabilities.reason")}>
        {(control) => (
          <textarea
            {...control}
            data-testid="capability-reason"
            rows={2}
            maxLength={REASON_MAX}
            value={reason}
            readOnly={busy}
            onChange={(event) => setReason(event.target.value)}
          />
        )}
      </Field>
      {error}
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="capability-save"
          disabled={preview === null || reason.trim() === "" || busy}
          aria-busy={busy || undefined}
          onClick={() => onSave(edited, reason.trim())}
        >
          {t("admin.capabilities.save")}
        </button>
        <button type="button" className="vx-button vx-button--secondary" onClick={onCancel}>
          {t("desktop.common.cancel")}
        </button>
      </div>
    </section>
  );
}
