import { useId, useState } from "react";
import type { FormEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import type { Result } from "../../core/result";
import type { Invitation, NewInvitation } from "../../core/service/catalogue/schoolAdmin";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { isValidEmail } from "./rules";

export interface InviteFormProps {
  issue(request: NewInvitation): Promise<Result<Invitation>>;
  /** The invitation went out to this address. */
  onSent(email: string): void;
}

export function InviteForm({ issue, onSent }: InviteFormProps) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [role, setRole] = useState<NewInvitation["role"]>("teacher");
  const headingId = useId();
  const valid = name.trim() !== "" && isValidEmail(email);

  const send = async (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    const request = { recipientEmail: email.trim(), displayName: name.trim(), role };
    const outcome = await runner.run(() => issue(request));
    if (!outcome?.ok) return;
    setName("");
    setEmail("");
    onSent(outcome.value.recipientEmail);
  };

  const edit = (set: (value: string) => void) => (value: string) => {
    if (!runner.busy) set(value);
  };

  return (
    <form
      className="vx-card vx-stack"
      aria-labelledby={headingId}
      data-testid="invite-form"
      onSubmit={send}
      noValidate
    >
      <h2 id={headingId}>{t("desktop.admin.invites.new")}</h2>
      <div className="vx-admin-form">
        <Field label={t("desktop.admin.invites.name")}>
          {(control) => (
            <input
              {...control}
              data-testid="invite-name"
              autoComplete="off"
              value={name}
              onChange={(event) => edit(setName)(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("desktop.admin.invites.email")}>
          {(control) => (
            <input
              {...control}
              type="email"
              data-testid="invite-email"
              autoComplete="off"
              value={email}
              onChange={(event) => edit(setEmail)(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("desktop.admin.invites.role")}>
          {(control) => (
            <select
              {...control}
              data-testid="invite-role"
              value={role}
              onChange={(event) =>
                !runner.busy && setRole(event.target.value as NewInvitation["role"])
              }
            >
              <option value="teacher">{t("admin.role.teacher")}</option>
              <option value="school_admin">{t("admin.role.school_admin")}</option>
            </select>
          )}
        </Field>
        <FormActions
          submit={t("desktop.admin.invites.send")}
          testId="invite-send"
          ready={valid}
          busy={runner.busy}
        />
      </div>
      <ActionErrorNotice error={runner.error} />
    </form>
  );
}
