import type { ApiSlice } from "../../core/service";
import { memo, useId, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { SearchField } from "../../core/ui/SearchField";
import { ok } from "../../core/result";
import type { Classroom, RosterStudent } from "../../core/service";
import { matchesSearch } from "../../core/ui/search";
import { KeptReadView } from "../KeptReadView";
import { useGrowingList } from "../../core/ui/useGrowingList";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { currentClasses } from "../classes/years";
import { StatusChip } from "../StatusChip";
import { ImportCard } from "./ImportCard";
import type { RosterImportDeps } from "./useRosterImport";

export interface RosterDeps extends RosterImportDeps {
  api: ApiSlice<{ schoolAdmin: "classrooms" | "academicYears" | "students" }>;
  print(): void;
}

export interface RosterScreenProps {
  deps: RosterDeps;
  schoolId: string;
  /** The class to show first, from the route. */
  classroomId: string | null;
}

export function RosterScreen({ deps, schoolId, classroomId }: RosterScreenProps) {
  const { t } = useI18n();
  const rooms = useScreenRead(async () => {
    const [all, years] = await Promise.all([
      deps.api.schoolAdmin.classrooms(schoolId),
      deps.api.schoolAdmin.academicYears(schoolId),
    ]);
    if (!all.ok) return all;
    if (!years.ok) return years;
    return ok({ all: all.value, current: currentClasses(all.value, years.value) });
  }, [deps, schoolId]);

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-roster">
      <h1>{t("desktop.admin.roster.title")}</h1>
      <p className="vx-admin-lead">{t("desktop.admin.roster.lead")}</p>
      <KeptReadView state={rooms.state} reload={rooms.reload}>
        {({ all, current }) => (
          <RosterBody
            deps={deps}
            schoolId={schoolId}
            all={all}
            current={current}
            preset={current.some((room) => room.id === classroomId) ? classroomId : null}
          />
        )}
      </KeptReadView>
    </section>
  );
}

function RosterBody({
  deps,
  schoolId,
  all,
  current,
  preset,
}: {
  deps: RosterDeps;
  schoolId: string;
  all: Classroom[];
  current: Classroom[];
  preset: string | null;
}) {
  const { t } = useI18n();
  const [filter, setFilter] = useState<string | null>(preset);
  const [query, setQuery] = useState("");
  const [round, setRound] = useState(0);
  const listId = useId();
  const students = useScreenRead(
    () => deps.api.schoolAdmin.students(schoolId, filter),
    [deps, schoolId, filter, round],
  );
  const names = new Map(all.map((room) => [room.id, room.name]));
  const chosen = current.find((room) => room.id === filter);
  const label = chosen?.name ?? t("desktop.admin.roster.allClasses");

  return (
    <>
      <Field label={t("desktop.admin.roster.class")} className="vx-admin-narrow">
        {(control) => (
          <select
            {...control}
            data-testid="roster-class"
            value={filter ?? ""}
            onChange={(event) => setFilter(event.target.value || null)}
          >
            <option value="">{t("desktop.admin.roster.allClasses")}</option>
            {current.map((room) => (
              <option key={room.id} value={room.id}>
                {room.name}
              </option>
            ))}
          </select>
        )}
      </Field>
      {current.length > 0 ? (
        <ImportCard
          deps={deps}
          schoolId={schoolId}
          classrooms={current}
          initialClassroomId={preset}
          print={deps.print}
          onCommitted={() => setRound((value) => value + 1)}
        />
      ) : null}
      <section className="vx-card vx-stack" aria-labelledby={listId}>
        <h2 id={listId}>{label}</h2>
        <SearchField label={t("desktop.admin.roster.search")} value={query} onChange={setQuery} />
        <KeptReadView state={students.state} reload={students.reload}>
          {(list) => <RosterList list={list} query={query} label={label} names={names} />}
        </KeptReadView>
      </section>
    </>
  );
}

function RosterList({
  list,
  query,
  label,
  names,
}: {
  list: RosterStudent[];
  query: string;
  label: string;
  names: Map<string, string>;
}) {
  const { t, locale } = useI18n();
  const kept = list.filter((student) =>
    matchesSearch(query, [student.displayName, student.username], locale),
  );
  // Another class starts from the top as a new search does.
  const shown = useGrowingList(kept, `${label}\n${query}`);
  if (kept.length === 0) return <p className="vx-muted">{t("desktop.admin.roster.empty")}</p>;
  return (
    <ul className="vx-admin-list" aria-label={label} data-testid="roster-list">
      {shown.map((student) => (
        <RosterRow key={student.membershipId} student={student} names={names} />
      ))}
    </ul>
  );
}

// A row renders again only when its own props change, not each time the list grows below it.
const RosterRow = memo(function RosterRow({
  student,
  names,
}: {
  student: RosterStudent;
  names: Map<string, string>;
}) {
  const { t } = useI18n();
  return (
    <li className="vx-admin-row" data-testid={`student-${student.membershipId}`}>
      <div className="vx-admin-row__who">
        <span className="vx-admin-row__name">{student.displayName}</span>
        <span className="vx-admin-row__meta">
          {student.username ? `@${student.username}` : null}
          {student.rollNumber !== null
            ? ` · ${t("desktop.admin.roster.roll", { roll: student.rollNumber })}`
            : null}
          {" · "}
          {student.classroomIds.map((id) => names.get(id) ?? id).join(", ")}
        </span>
      </div>
      <StatusChip status={student.status} />
    </li>
  );
});
