import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Assignment } from "../../core/service/catalogue/records";
import type { AttemptLedger } from "../../core/service/catalogue/teacherResults";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { FIRST_CARDS, useGrowingList } from "../../core/ui/useGrowingList";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { LedgerCard } from "./LedgerCard";
import { useLedgerNames } from "./useLedgerNames";

type Calls = { teacher: "assignments"; teacherResults: "attemptLedger" };

/** The attempt ledger route (`ledger` with `assignmentId`). */
export function LedgerScreen({ route, navigate, parent }: ScreenPropsOf<"ledger">) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { assignmentId } = route.params;
  const list = useScreenRead(
    () => api.teacher.assignments(member.schoolId),
    [api, member.schoolId],
  );
  const ledger = useScreenRead(
    () => api.teacherResults.attemptLedger(member.schoolId, assignmentId),
    [api, member.schoolId, assignmentId],
  );
  const assignment =
    list.state.kind === "ready"
      ? (list.state.value.find((a) => a.id === assignmentId) ?? null)
      : null;
  const names = useLedgerNames(assignmentId, assignment?.classroomId ?? null);
  const reloadBoth = () => {
    list.reload();
    ledger.reload();
  };

  return (
    <section className="vx-page vx-stack" data-testid="test-ledger">
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.ledger.back")}
        </button>
      </div>
      <h1>{t("desktop.teacher.ledger.title")}</h1>
      <p className="vx-muted">{assignment?.title || t("desktop.teacher.ledger.lead")}</p>
      <ScreenReadView state={ledger.state} reload={ledger.reload}>
        {(value) =>
          value.rows.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.ledger.empty")}</p>
          ) : (
            <LedgerCards
              ledger={value}
              names={names}
              assignment={assignment}
              onChanged={reloadBoth}
            />
          )
        }
      </ScreenReadView>
    </section>
  );
}

function LedgerCards({
  ledger,
  names,
  assignment,
  onChanged,
}: {
  ledger: AttemptLedger;
  names: Map<string, string>;
  assignment: Assignment | null;
  onChanged(): void;
}) {
  const rows = useGrowingList(ledger.rows, ledger.assignmentId, FIRST_CARDS);
  return (
    <ul className="vx-list">
      {rows.map((row) => (
        <LedgerCard
          key={row.membershipId}
          ledger={ledger}
          row={row}
          name={names.get(row.membershipId) ?? row.membershipId}
          assignment={assignment}
          onChanged={onChanged}
        />
      ))}
    </ul>
  );
}
