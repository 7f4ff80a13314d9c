import { useId } from "react";
import { parseTime } from "../../core/i18n/dates";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Invitation } from "../../core/service/catalogue/schoolAdmin";
import { invitationView } from "./rules";
import type { InvitationShown } from "./rules";

const TONE: Record<InvitationShown, "success" | "warning" | "neutral"> = {
  open: "warning",
  reserved: "neutral",
  consumed: "success",
  revoked: "neutral",
  expired: "neutral",
};

export interface InvitationListProps {
  invitations: readonly Invitation[];
  now: number;
  busy: boolean;
  onRevoke(invitation: Invitation): void;
  onResend(invitation: Invitation): void;
}

export function InvitationList({
  invitations,
  now,
  busy,
  onRevoke,
  onResend,
}: InvitationListProps) {
  const { t, text, formatDateTime } = useI18n();
  const headingId = useId();
  if (invitations.length === 0) return null;
  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId}>
      <h2 id={headingId}>{t("desktop.admin.invites.list")}</h2>
      <ul className="vx-admin-list" aria-labelledby={headingId} data-testid="invite-list">
        {invitations.map((invitation, index) => {
          const view = invitationView(invitation, now);
          return (
            <li
              key={invitation.id}
              className="vx-admin-row"
              data-testid={`invite-${invitation.id}`}
            >
              <div className="vx-admin-row__who">
                <span className="vx-admin-row__name">{invitation.displayName}</span>
                <span className="vx-admin-row__meta" id={`${headingId}-${index}`}>
                  {invitation.recipientEmail}
                </span>
                <span className="vx-admin-row__meta">
                  {text(`admin.role.${invitation.role}`)} ·{" "}
                  {t(
                    (parseTime(invitation.expiresAt) ?? Infinity) <= now
                      ? "desktop.admin.invites.expired"
                      : "desktop.admin.invites.expires",
                    { at: formatDateTime(invitation.expiresAt) },
                  )}
                </span>
              </div>
              <div className="vx-cluster">
                <span className="vx-chip" data-tone={TONE[view.shown]}>
                  {text(`desktop.admin.invites.status.${view.shown}`)}
                </span>
                {view.action === "revoke" ? (
                  <button
                    type="button"
                    className="vx-button vx-button--danger"
                    data-testid={`revoke-${invitation.id}`}
                    aria-describedby={`${headingId}-${index}`}
                    disabled={busy}
                    onClick={() => onRevoke(invitation)}
                  >
                    {t("desktop.admin.invites.revoke")}
                  </button>
                ) : null}
                {view.action === "resend" ? (
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    data-testid={`resend-${invitation.id}`}
                    aria-describedby={`${headingId}-${index}`}
                    disabled={busy}
                    onClick={() => onResend(invitation)}
                  >
                    {t("desktop.admin.invites.resend")}
                  </button>
                ) : null}
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
