import type { ApiSlice } from "../../core/service";
import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import { ok } from "../../core/result";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import type { LoadState, ScreenRead } from "../../core/ui/useScreenRead";
import { currentClasses } from "../classes/years";
import { openInvitationCount } from "../people/rules";

export interface AdminHomeDeps {
  api: ApiSlice<{ schoolAdmin: "members" | "invitations" | "classrooms" | "academicYears" }>;
  now(): number;
}

export interface AdminHomeScreenProps {
  deps: AdminHomeDeps;
  schoolId: string;
  /** Set-up guidance shown below the tiles. */
  children?: ReactNode;
}

type StatId = "staff" | "students" | "classes" | "invites";

const LABELS: Record<StatId, MessageKey> = {
  staff: "desktop.admin.home.stat.staff",
  students: "desktop.admin.home.stat.students",
  classes: "desktop.admin.home.stat.classes",
  invites: "desktop.admin.home.stat.invites",
};

function valueOf(state: LoadState<number>): string {
  return state.kind === "ready" ? String(state.value) : "–";
}

export function AdminHomeScreen({ deps, schoolId, children }: AdminHomeScreenProps) {
  const { t } = useI18n();
  const people = useScreenRead(async () => {
    const res = await deps.api.schoolAdmin.members(schoolId);
    if (!res.ok) return res;
    const staff = res.value.filter((m) => m.role !== "student").length;
    return ok({ staff, students: res.value.length - staff });
  }, [deps, schoolId]);
  const classes = useScreenRead(async () => {
    const [rooms, years] = await Promise.all([
      deps.api.schoolAdmin.classrooms(schoolId),
      deps.api.schoolAdmin.academicYears(schoolId),
    ]);
    if (!rooms.ok) return rooms;
    if (!years.ok) return years;
    return ok(currentClasses(rooms.value, years.value).length);
  }, [deps, schoolId]);
  const invites = useScreenRead(async () => {
    const res = await deps.api.schoolAdmin.invitations(schoolId);
    return res.ok ? ok(openInvitationCount(res.value, deps.now())) : res;
  }, [deps, schoolId]);

  const share = (key: "staff" | "students"): LoadState<number> =>
    people.state.kind === "ready"
      ? { kind: "ready", value: people.state.value[key] }
      : people.state;
  const counts: Record<StatId, LoadState<number>> = {
    staff: share("staff"),
    students: share("students"),
    classes: classes.state,
    invites: invites.state,
  };
  const reads: ScreenRead<unknown>[] = [people, classes, invites];
  const failure = reads.map((read) => read.state).find((state) => state.kind === "error");
  const retry = () => reads.forEach((read) => read.state.kind === "error" && read.reload());

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-home">
      <h1>{t("desktop.admin.home.title")}</h1>
      <p className="vx-admin-lead">{t("desktop.admin.home.lead")}</p>
      <ul className="vx-admin-stats" data-testid="admin-stats">
        {(Object.keys(LABELS) as StatId[]).map((id) => (
          <li key={id} className="vx-card vx-admin-stat" data-testid={`admin-stat-${id}`}>
            <span className="vx-admin-stat__value">{valueOf(counts[id])}</span>
            <span className="vx-admin-stat__label">{t(LABELS[id])}</span>
          </li>
        ))}
      </ul>
      {failure ? (
        <ScreenReadView state={failure} reload={retry}>
          {() => null}
        </ScreenReadView>
      ) : null}
      {children}
    </section>
  );
}
