import { useCallback, useState } from "react";
import { useLeaveGuard } from "../../core/frame/leaveGuard";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { GradeItemCard } from "./GradeItemCard";
import { QueueView } from "./QueueView";
import { useQueueEditor } from "./useQueueEditor";

/** Marking one student's test (`gradeAttempt` with `assignmentId` and `membershipId`). */
export function AttemptGradingScreen({ route, navigate, parent }: ScreenPropsOf<"gradeAttempt">) {
  const { t } = useI18n();
  const { assignmentId, membershipId } = route.params;
  const { editor, state } = useQueueEditor(assignmentId);
  const [dirty, setDirty] = useState<ReadonlySet<number>>(new Set());
  const onDirty = useCallback((index: number, on: boolean) => {
    setDirty((now) => {
      if (now.has(index) === on) return now;
      const next = new Set(now);
      if (on) next.add(index);
      else next.delete(index);
      return next;
    });
  }, []);
  useLeaveGuard(dirty.size > 0 ? t("desktop.teacher.grading.unsaved") : null);

  return (
    <section className="vx-page vx-stack" data-testid="attempt-grading">
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.grading.back")}
        </button>
      </div>
      <QueueView state={state} reload={() => editor.reload()}>
        {(queue) => {
          const row = queue.rows.find((r) => r.membershipId === membershipId);
          if (!row || row.attemptId === null || row.generation === null) {
            return (
              <>
                <h1>{row?.displayName ?? t("mobile.teacher.grading.title")}</h1>
                <p className="vx-muted">
                  {row?.attemptId
                    ? t("mobile.teacher.grading.runObjectiveHint")
                    : t("mobile.common.empty")}
                </p>
              </>
            );
          }
          const counted = row.items.filter((i) => i.counted).length;
          return (
            <>
              <h1>{row.displayName}</h1>
              <p className="vx-muted">{t(`mobile.teacher.grading.status.${row.status}`)}</p>
              {counted < row.items.length ? (
                <p className="vx-notice vx-notice--info" data-testid="counted-note">
                  {t("desktop.teacher.grading.counted", { counted, total: row.items.length })}
                </p>
              ) : null}
              <ol className="vx-list">
                {row.items.map((item) => (
                  <GradeItemCard
                    key={item.index}
                    row={row}
                    item={item}
                    editor={editor}
                    state={state}
                    onDirty={onDirty}
                  />
                ))}
              </ol>
            </>
          );
        }}
      </QueueView>
    </section>
  );
}
