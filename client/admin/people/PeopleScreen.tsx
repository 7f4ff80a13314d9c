import type { ApiSlice, WorkspaceSlice } from "../../core/service";
import { REASON_MAX } from "../../core/service/catalogue/limits";
import { useState } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Result } from "../../core/result";
import type { Invitation, Member } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { KeptReadView } from "../KeptReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { CapabilityEditor } from "./CapabilityEditor";
import { InvitationList } from "./InvitationList";
import { InviteForm } from "./InviteForm";
import { MemberList } from "./MemberList";
import { ReasonDialog } from "./ReasonDialog";
import { RoleChangePanel } from "./RoleChangePanel";
import { isValidStatusReason } from "./rules";

export interface PeopleDeps {
  api: ApiSlice<{
    schoolAdmin:
      | "members"
      | "invitations"
      | "issueInvitation"
      | "revokeInvitation"
      | "setMemberStatus"
      | "changeMemberRole";
  }>;
  workspace: WorkspaceSlice<"changeCapabilities">;
  now(): number;
}

export interface PeopleScreenProps {
  deps: PeopleDeps;
  schoolId: string;
  /** The signed-in member, whose own row offers no actions. */
  membershipId: string;
}

type Open =
  | { kind: "status"; member: Member; action: "suspend" | "reactivate" }
  | { kind: "revoke"; invitation: Invitation }
  | { kind: "role"; member: Member; target: "teacher" | "student" }
  | { kind: "access"; member: Member }
  | null;

export function PeopleScreen({ deps, schoolId, membershipId }: PeopleScreenProps) {
  const { t, text } = useI18n();
  const members = useScreenRead(() => deps.api.schoolAdmin.members(schoolId), [deps, schoolId]);
  const invitations = useScreenRead(
    () => deps.api.schoolAdmin.invitations(schoolId),
    [deps, schoolId],
  );
  const runner = useActionRunner();
  const [open, setOpenState] = useState<Open>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [reason, setReason] = useState("");

  const setOpen = (next: Open) => {
    if (runner.busy) return;
    runner.clearError();
    setReason("");
    setOpenState(next);
  };

  // Runs one change; on success closes what was open, says what happened and reloads.
  const act = async <T,>(
    change: () => Promise<Result<T>>,
    done: (value: T) => string,
    reload: () => void,
  ) => {
    setNotice(null);
    const outcome = await runner.run(change);
    if (!outcome?.ok) return;
    setOpenState(null);
    setNotice(done(outcome.value));
    reload();
  };

  const resend = (invitation: Invitation) => {
    if (open !== null) return;
    void act(
      () =>
        deps.api.schoolAdmin.issueInvitation(schoolId, {
          recipientEmail: invitation.recipientEmail,
          displayName: invitation.displayName,
          role: invitation.role,
          capabilities: [...invitation.capabilities],
          classroomIds: [...invitation.classroomIds],
        }),
      (sent) => t("desktop.admin.invites.sent", { email: sent.recipientEmail }),
      invitations.reload,
    );
  };

  const openError = <ActionErrorNotice error={runner.error} />;

  const panel = (() => {
    if (open === null) return null;
    switch (open.kind) {
      case "status": {
        const name = open.member.displayName;
        const { member, action } = open;
        return (
          <ReasonDialog
            testId="status-change"
            title={t(
              action === "suspend"
                ? "desktop.admin.people.suspendTitle"
                : "desktop.admin.people.reactivateTitle",
              { name },
            )}
            body={t(
              action === "suspend"
                ? "desktop.admin.people.suspendBody"
                : "desktop.admin.people.reactivateBody",
              { name },
            )}
            reasonLabel={t("admin.members.reason")}
            reasonTestId="status-reason"
            reason={reason}
            maxLength={REASON_MAX}
            onReason={(value) => !runner.busy && setReason(value)}
            confirmLabel={text(`desktop.admin.people.${action}`)}
            canConfirm={isValidStatusReason(reason)}
            destructive={action === "suspend"}
            busy={runner.busy}
            error={openError}
            onCancel={() => setOpen(null)}
            onConfirm={() =>
              void act(
                () =>
                  deps.api.schoolAdmin.setMemberStatus(schoolId, member.membershipId, {
                    status: action === "suspend" ? "suspended" : "active",
                    reason: reason.trim(),
                    expectedRevision: member.revision,
                  }),
                (changed) =>
                  t("desktop.admin.people.updated", {
                    name: changed.displayName,
                    status: text(`desktop.admin.status.${changed.status}`),
                  }),
                members.reload,
              )
            }
          />
        );
      }
      case "revoke": {
        const { invitation } = open;
        return (
          <RevokeConfirm
            invitation={invitation}
            busy={runner.busy}
            error={openError}
            onCancel={() => setOpen(null)}
            onConfirm={() =>
              void act(
                () => deps.api.schoolAdmin.revokeInvitation(schoolId, invitation.id),
                () => t("desktop.admin.invites.revoked"),
                invitations.reload,
              )
            }
          />
        );
      }
      case "role": {
        const { member, target } = open;
        return (
          <RoleChangePanel
            member={member}
            target={target}
            busy={runner.busy}
            error={openError}
            onCancel={() => setOpen(null)}
            onConfirm={(why) =>
              void act(
                () =>
                  deps.api.schoolAdmin.changeMemberRole(schoolId, member.membershipId, {
                    role: target,
                    reason: why,
                    expectedRevision: member.revision,
                  }),
                (changed) =>
                  t("admin.roleChange.done", {
                    name: changed.displayName,
                    role: text(`admin.role.${changed.role}`),
                  }),
                members.reload,
              )
            }
          />
        );
      }
      case "access": {
        const { member } = open;
        return (
          <CapabilityEditor
            member={member}
            busy={runner.busy}
            error={openError}
            onCancel={() => setOpen(null)}
            onSave={(capabilities, why) =>
              void act(
                () =>
                  deps.workspace.changeCapabilities(schoolId, member.membershipId, {
                    capabilities,
                    reason: why,
                    expectedRevision: member.revision,
                  }),
                (changed) => t("admin.capabilities.saved", { name: changed.displayName }),
                members.reload,
              )
            }
          />
        );
      }
    }
  })();

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-people">
      <h1>{t("desktop.admin.people.title")}</h1>
      <p className="vx-admin-lead">{t("desktop.admin.people.lead")}</p>
      <InviteForm
        issue={(request) => deps.api.schoolAdmin.issueInvitation(schoolId, request)}
        onSent={(email) => {
          setNotice(t("desktop.admin.invites.sent", { email }));
          invitations.reload();
        }}
      />
      {open === null ? openError : null}
      <div aria-live="polite">
        {notice !== null ? (
          <p className="vx-notice vx-notice--success" data-testid="admin-notice">
            {notice}
          </p>
        ) : null}
      </div>
      {panel}
      <KeptReadView state={invitations.state} reload={invitations.reload}>
        {(list) => (
          <InvitationList
            invitations={list}
            now={deps.now()}
            busy={runner.busy}
            onRevoke={(invitation) => setOpen({ kind: "revoke", invitation })}
            onResend={resend}
          />
        )}
      </KeptReadView>
      <KeptReadView state={members.state} reload={members.reload}>
        {(list) => (
          <MemberList
            members={list}
            ownMembershipId={membershipId}
            busy={runner.busy}
            onStatus={(member, action) => setOpen({ kind: "status", member, action })}
            onRole={(member, target) => setOpen({ kind: "role", member, target })}
            onAccess={(member) => setOpen({ kind: "access", member })}
          />
        )}
      </KeptReadView>
    </section>
  );
}

function RevokeConfirm(props: {
  invitation: Invitation;
  busy: boolean;
  error: ReactNode;
  onConfirm(): void;
  onCancel(): void;
}) {
  const { t } = useI18n();
  return (
    <ConfirmDialog
      testId="revoke-confirm"
      title={t("desktop.admin.invites.revokeTitle", { email: props.invitation.recipientEmail })}
      body={
        <>
          <p>{t("desktop.admin.invites.revokeBody")}</p>
          {props.error}
        </>
      }
      confirmLabel={t("desktop.admin.invites.revoke")}
      destructive
      busy={props.busy}
      onConfirm={props.onConfirm}
      onCancel={props.onCancel}
    />
  );
}
