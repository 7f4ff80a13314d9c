import { useId, useState } from "react";
import type { ImageLoader } from "../../core/boot/appDeps";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { GalleryItem } from "../../core/service/catalogue/gallery";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { mayLoadImage } from "../../core/ui/imageAddresses";
import { useLoadedImage } from "../../core/ui/useLoadedImage";
import type { Failure } from "../../core/result";
import { lengthText } from "../../shared/videoLength";
import { LEVEL_NAMES, SOURCE_KEYS } from "./labels";

function Cover({ item, images }: { item: GalleryItem; images: ImageLoader }) {
  const { t } = useI18n();
  const image = useLoadedImage(images, item.thumbnail?.url ?? null, mayLoadImage);
  const length = lengthText(item.durationSeconds);
  return (
    <span className="vx-gallery-card__cover">
      {image !== null ? (
        <img className="vx-gallery-card__image" src={image.src} alt="" onError={image.onError} />
      ) : (
        <span className="vx-gallery-card__source">{t(SOURCE_KEYS[item.source])}</span>
      )}
      {length !== null ? <span className="vx-gallery-card__length">{length}</span> : null}
    </span>
  );
}

export type CardAction = "publish" | "unpublish" | "delete";

export interface GalleryCardProps {
  item: GalleryItem;
  images: ImageLoader;
  busy: boolean;
  /** The last failure of this item's actions. */
  error: Failure | null;
  onEdit(): void;
  onAction(action: CardAction): Promise<void>;
  /** Reads the gallery again, after someone else changed or removed this video. */
  onReload(): void;
}

/** One video of the gallery with its state, totals and actions; asks before it changes anything. */
export function GalleryCard({
  item,
  images,
  busy,
  error,
  onEdit,
  onAction,
  onReload,
}: GalleryCardProps) {
  const { t } = useI18n();
  const deleteBodyId = useId();
  const [asking, setAsking] = useState<"visibility" | "delete" | null>(null);
  const published = item.visibility === "published";
  const audience = item.audienceClassroomIds ?? [];
  const totals = item.totals ?? { started: 0, completed: 0 };

  const act = async (action: CardAction) => {
    await onAction(action);
    setAsking(null);
  };

  return (
    <article className="vx-card vx-gallery-card" data-testid={`gallery-card-${item.id}`}>
      <button type="button" className="vx-gallery-card__open" onClick={onEdit}>
        <Cover item={item} images={images} />
        <span className="vx-gallery-card__title">{item.title}</span>
      </button>
      <p className="vx-cluster vx-gallery-card__meta">
        <span className="vx-chip" data-status={item.visibility ?? "draft"}>
          {published ? t("desktop.gallery.status.published") : t("desktop.gallery.status.draft")}
        </span>
        <span className="vx-muted">
          {t("desktop.gallery.level", { level: LEVEL_NAMES[item.classLevel] })}
        </span>
      </p>
      {published ? (
        <p className="vx-muted" data-testid={`gallery-totals-${item.id}`}>
          {totals.started > 0
            ? t("desktop.gallery.totals", totals)
            : t("desktop.gallery.notWatched")}
        </p>
      ) : null}
      <ActionErrorNotice error={error} />
      {error?.code === "REVISION_CONFLICT" || error?.code === "NOT_FOUND" ? (
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={`gallery-reload-${item.id}`}
          onClick={onReload}
        >
          {t("desktop.common.retry")}
        </button>
      ) : null}
      {asking === "delete" ? (
        <div
          className="vx-notice vx-notice--warning vx-stack-tight"
          role="group"
          aria-describedby={deleteBodyId}
        >
          <p id={deleteBodyId}>{t("desktop.gallery.deleteBody")}</p>
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--danger"
              data-testid={`gallery-delete-confirm-${item.id}`}
              disabled={busy}
              aria-busy={busy || undefined}
              onClick={() => void act("delete")}
            >
              {t("desktop.gallery.delete")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              disabled={busy}
              onClick={() => setAsking(null)}
            >
              {t("desktop.common.cancel")}
            </button>
          </div>
        </div>
      ) : (
        <div className="vx-cluster">
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`gallery-visibility-${item.id}`}
            disabled={busy}
            onClick={() => setAsking("visibility")}
          >
            {published ? t("desktop.gallery.unpublish") : t("desktop.gallery.publish")}
          </button>
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`gallery-edit-${item.id}`}
            disabled={busy}
            onClick={onEdit}
          >
            {t("desktop.gallery.edit")}
          </button>
          <button
            type="button"
            className="vx-button vx-button--ghost"
            data-testid={`gallery-delete-${item.id}`}
            disabled={busy}
            onClick={() => setAsking("delete")}
          >
            {t("desktop.gallery.delete")}
          </button>
        </div>
      )}
      {asking === "visibility" ? (
        <ConfirmDialog
          testId={`gallery-visibility-confirm-${item.id}`}
          title={
            published
              ? t("desktop.gallery.unpublishTitle")
              : t("mobile.teacher.videos.publishTitle")
          }
          body={
            published
              ? t("desktop.gallery.unpublishBody")
              : t("mobile.teacher.videos.publishBody", {
                  level: t("desktop.gallery.level", { level: LEVEL_NAMES[item.classLevel] }),
                  audience:
                    audience.length === 0
                      ? t("mobile.teacher.videos.wholeClass")
                      : t("mobile.teacher.videos.classrooms", { count: audience.length }),
                })
          }
          confirmLabel={published ? t("desktop.gallery.unpublish") : t("desktop.gallery.publish")}
          busy={busy}
          onConfirm={() => void act(published ? "unpublish" : "publish")}
          onCancel={() => setAsking(null)}
        />
      ) : null}
    </article>
  );
}
