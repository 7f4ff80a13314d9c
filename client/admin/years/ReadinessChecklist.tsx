import type { ApiSlice, WorkspaceSlice } from "../../core/service";
import { useId } from "react";
import { routeNamed } from "../../core/frame/routes";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { useWebPage, WebPageNotice } from "../../core/ui/webPage";
import "./readiness.css";
import {
  consolePath,
  pendingConsents,
  readinessItems,
  type ReadinessItem,
  type ReadinessSnapshot,
} from "./readiness";

export interface ReadinessDeps {
  api: ApiSlice<{ schoolAdmin: "academicYears" | "classrooms" | "members" }>;
  workspace: WorkspaceSlice<"curriculumLevels" | "publishedFormats" | "consents">;
  openWeb(path: string): Promise<void>;
}

// All six reads at once; the first failure in this order is the one shown.
async function readSnapshot(deps: ReadinessDeps, schoolId: string) {
  const [years, classrooms, levels, formats, members, consents] = await Promise.all([
    deps.api.schoolAdmin.academicYears(schoolId),
    deps.api.schoolAdmin.classrooms(schoolId),
    deps.workspace.curriculumLevels(schoolId),
    deps.workspace.publishedFormats(schoolId),
    deps.api.schoolAdmin.members(schoolId),
    deps.workspace.consents(schoolId),
  ]);
  for (const read of [years, classrooms, levels, formats, members, consents])
    if (!read.ok) return read;
  const snapshot: ReadinessSnapshot = {
    years: years.ok ? years.value : [],
    classrooms: classrooms.ok ? classrooms.value : [],
    curriculumLevels: levels.ok ? levels.value : [],
    publishedFormats: formats.ok ? formats.value : 0,
    members: members.ok ? members.value : [],
    consentPending: consents.ok ? pendingConsents(consents.value) : null,
  };
  return ok(snapshot);
}

/** The school's next setup steps, on the overview below the tiles. */
export function ReadinessChecklist({
  deps,
  schoolId,
  navigate,
}: {
  deps: ReadinessDeps;
  schoolId: string;
  navigate: Navigate;
}) {
  const { t, locale } = useI18n();
  const read = useScreenRead(() => readSnapshot(deps, schoolId), [deps, schoolId]);
  const web = useWebPage(deps.openWeb);
  const headingId = useId();

  const open = (item: ReadinessItem) => {
    if (item.opens === null) return;
    if ("route" in item.opens) {
      navigate(routeNamed(item.opens.route));
      return;
    }
    void web.open(consolePath(schoolId, item.opens.web, locale));
  };

  return (
    <section className="vx-card vx-stack" data-testid="admin-readiness-state">
      <ScreenReadView state={read.state} reload={read.reload}>
        {(snapshot) => {
          const items = readinessItems(snapshot);
          const done = items.filter((item) => item.done).length;
          return (
            <>
              <h2 id={headingId}>{t("admin.overview.title", { done, total: items.length })}</h2>
              <WebPageNotice state={web.state} />
              <ul
                className="vx-admin-list vx-readiness"
                aria-labelledby={headingId}
                data-testid="admin-readiness"
                data-count={items.length - done}
              >
                {items.map((item) => (
                  <ReadinessRow key={item.key} item={item} onOpen={() => open(item)} />
                ))}
              </ul>
            </>
          );
        }}
      </ScreenReadView>
    </section>
  );
}

function ReadinessRow({ item, onOpen }: { item: ReadinessItem; onOpen(): void }) {
  const { t, text } = useI18n();
  const web = item.opens !== null && "web" in item.opens;
  const body = (
    <>
      <span className="vx-readiness__mark" aria-hidden="true" data-done={item.done}>
        {item.done ? "✓" : "○"}
      </span>
      <span className="vx-admin-row__who">
        <span className="vx-admin-row__name">{text(`admin.overview.${item.key}`)}</span>
        <span className="vx-admin-row__meta">
          {text(`admin.overview.${item.key}Hint`, { count: item.count })}
          {web ? ` · ${t("desktop.common.openWeb")}` : null}
        </span>
      </span>
      <span className="vx-chip" data-tone={item.done ? "success" : "warning"}>
        {item.done ? t("admin.overview.done") : t("admin.overview.todo")}
      </span>
    </>
  );
  return (
    <li className="vx-admin-row vx-readiness__row" data-testid={`readiness-${item.key}`}>
      {item.opens === null ? (
        <div className="vx-readiness__body">{body}</div>
      ) : (
        <button type="button" className="vx-readiness__body" onClick={onOpen}>
          {body}
        </button>
      )}
    </li>
  );
}
