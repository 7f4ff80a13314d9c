import { memo, useId, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { SearchField } from "../../core/ui/SearchField";
import type { Member } from "../../core/service/catalogue/schoolAdmin";
import { matchesSearch } from "../../core/ui/search";
import { useGrowingList } from "../../core/ui/useGrowingList";
import { StatusChip } from "../StatusChip";
import { memberActions, ROLE_FILTERS, roleCounts } from "./rules";
import type { RoleFilter } from "./rules";

export interface MemberListProps {
  members: readonly Member[];
  ownMembershipId: string;
  busy: boolean;
  onStatus(member: Member, action: "suspend" | "reactivate"): void;
  onRole(member: Member, target: "teacher" | "student"): void;
  onAccess(member: Member): void;
}

export function MemberList(props: MemberListProps) {
  const { t, text, locale } = useI18n();
  const [query, setQuery] = useState("");
  const [filter, setFilter] = useState<RoleFilter>("all");
  const staffId = useId();
  const studentsId = useId();
  const counts = roleCounts(props.members);
  const kept = props.members.filter(
    (member) =>
      (filter === "all" || member.role === filter) &&
      matchesSearch(query, [member.displayName, member.username], locale),
  );
  const staff = kept.filter((member) => member.role !== "student");
  const students = kept.filter((member) => member.role === "student");
  const shown = useGrowingList([...staff, ...students], `${filter}\n${query}`);
  const shownStaff = shown.slice(0, staff.length);
  const shownStudents = shown.slice(staff.length);

  const group = (list: Member[], headingId: string, label: string, testId: string) =>
    list.length === 0 ? null : (
      <section className="vx-card vx-stack" aria-labelledby={headingId}>
        <h2 id={headingId}>{label}</h2>
        <ul className="vx-admin-list" aria-labelledby={headingId} data-testid={testId}>
          {list.map((member) => (
            <MemberRow key={member.membershipId} member={member} {...props} />
          ))}
        </ul>
      </section>
    );

  return (
    <>
      <div className="vx-card vx-admin-toolbar" data-testid="people-toolbar">
        <SearchField label={t("desktop.admin.people.search")} value={query} onChange={setQuery} />
        <Field label={t("desktop.admin.people.filter")}>
          {(control) => (
            <select
              {...control}
              value={filter}
              onChange={(event) => setFilter(event.target.value as RoleFilter)}
            >
              {ROLE_FILTERS.map((role) => (
                <option key={role} value={role}>
                  {t("desktop.admin.people.filterCount", {
                    label: text(role === "all" ? "desktop.admin.people.all" : `admin.role.${role}`),
                    count: counts[role],
                  })}
                </option>
              ))}
            </select>
          )}
        </Field>
      </div>
      {kept.length === 0 ? (
        <p className="vx-muted" role="status">
          {t("desktop.admin.people.empty")}
        </p>
      ) : (
        <>
          {group(shownStaff, staffId, t("desktop.admin.people.staff"), "staff-group")}
          {group(shownStudents, studentsId, t("desktop.admin.people.students"), "student-group")}
        </>
      )}
    </>
  );
}

// A row renders again only when its own props change, not each time the list grows below it.
const MemberRow = memo(function MemberRow({
  member,
  ownMembershipId,
  busy,
  onStatus,
  onRole,
  onAccess,
}: MemberListProps & { member: Member }) {
  const { t, text } = useI18n();
  const nameId = useId();
  const actions = memberActions(member, ownMembershipId);
  const { status, roleTarget } = actions;
  return (
    <li className="vx-admin-row" data-testid={`member-${member.membershipId}`}>
      <div className="vx-admin-row__who">
        <span className="vx-admin-row__name" id={nameId}>
          {member.displayName}
        </span>
        <span className="vx-admin-row__meta">
          @{member.username} · {text(`admin.role.${member.role}`)}
        </span>
      </div>
      <div className="vx-cluster">
        {member.mfaRequired ? (
          <span className="vx-chip">{t("desktop.admin.people.mfa")}</span>
        ) : null}
        <StatusChip status={member.status} />
        {status !== null ? (
          <button
            type="button"
            className={
              status === "suspend"
                ? "vx-button vx-button--danger"
                : "vx-button vx-button--secondary"
            }
            data-testid={`status-${member.membershipId}`}
            aria-describedby={nameId}
            disabled={busy}
            onClick={() => onStatus(member, status)}
          >
            {text(`desktop.admin.people.${status}`)}
          </button>
        ) : null}
        {roleTarget !== null ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`role-${member.membershipId}`}
            aria-describedby={nameId}
            disabled={busy}
            onClick={() => onRole(member, roleTarget)}
          >
            {t("desktop.admin.people.changeRole")}
          </button>
        ) : null}
        {actions.editAccess ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`access-${member.membershipId}`}
            disabled={busy}
            onClick={() => onAccess(member)}
          >
            {t("admin.capabilities.edit", { name: member.displayName })}
          </button>
        ) : null}
      </div>
    </li>
  );
});
