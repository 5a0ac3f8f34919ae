// Sprites: what looks the same wherever it is drawn, drawn once into a
// bitmap and copied from then on. A ball's body with its gradients, surface
// and highlight costs a dozen gradient fills; its copy costs one blend.
//
// Each sprite is drawn with its anchor (a ball's or shadow's centre, a
// bubble's corner) on a whole device pixel, and copied to the whole device
// pixel nearest to where it goes: there it is the very picture that drawing
// it in place would give. Between pixels it would have to be filtered, at
// six times the cost of a copy and with a softer edge; a ball a quarter of
// a stage pixel off its place (at twice the pixel density) cannot be seen.
import { drawFocusRing, focusReach } from './ball';
import { BUBBLE_HEIGHT, BUBBLE_WIDTH, drawBubbleAt } from './bubble';
import { contactDisc, drawContactPart, type ContactPart, type Disc } from './contact';
import { drawMaterialBall } from './material-ball';
import { SHADOW_DROP, SHADOW_HALF_HEIGHT, SHADOW_HALF_WIDTH, drawShadow } from './shadow';
import { resizeSurface, type Surface, type SurfaceFactory } from './surface';

// Room around a drawing for its anti-aliased edge, in device pixels.
const EDGE = 2;
// Bubbles whose text changes while a ball is pulled make a new sprite per
// tempo; the most recent ones are kept.
const MAX_BUBBLES = 48;
const MAX_BODIES = 64;
// The direction from a shaded ball to the one that shades it, in steps of
// 1.4 degrees: the shading of a ball of radius 40 moves by a third of a
// pixel at most. Swinging balls visit a few dozen directions; the most
// recent are kept.
export const CONTACT_DIRECTIONS = 256;
const MAX_CONTACTS = 96;

export interface Sprite {
  readonly surface: Surface;
  // The device pixel of the sprite that goes on the drawing's anchor.
  readonly originX: number;
  readonly originY: number;
}

export class Sprites {
  private readonly bodies = new Map<string, Sprite>();
  private readonly shadows = new Map<string, Sprite>();
  private readonly bubbles = new Map<string, Sprite>();
  private readonly contacts = new Map<string, Sprite>();
  private readonly rings = new Map<string, Sprite>();
  private readonly disc: Disc = { x: 0, y: 0, r: 0 };

  constructor(private readonly makeSurface: SurfaceFactory) {}

  /** A ball's body of `material` and `radius`, anchored at its centre. */
  body(material: number, radius: number, scale: number): Sprite {
    const key = material + ':' + radius + ':' + scale;
    let sprite = this.bodies.get(key);
    if (!sprite) {
      const half = Math.ceil(radius * scale) + EDGE;
      sprite = this.centred(2 * half, 2 * half, scale, (ctx) =>
        drawMaterialBall(ctx, 0, 0, radius, material),
      );
      remember(this.bodies, key, sprite, MAX_BODIES);
    }
    return sprite;
  }

  /** The shadow of a ball of `radius`, anchored at the shadow's centre. */
  shadow(radius: number, scale: number): Sprite {
    const key = radius + ':' + scale;
    let sprite = this.shadows.get(key);
    if (!sprite) {
      const halfW = Math.ceil(SHADOW_HALF_WIDTH * radius * scale) + EDGE;
      const halfH = Math.ceil(SHADOW_HALF_HEIGHT * radius * scale) + EDGE;
      sprite = this.centred(2 * halfW, 2 * halfH, scale, (ctx) =>
        drawShadow(ctx, 0, -SHADOW_DROP * radius, radius),
      );
      remember(this.shadows, key, sprite, MAX_BODIES);
    }
    return sprite;
  }

  /** The focus ring around a ball of `radius`, anchored at the ball's centre. */
  focusRing(radius: number, scale: number): Sprite {
    const key = radius + ':' + scale;
    let sprite = this.rings.get(key);
    if (!sprite) {
      const half = Math.ceil(focusReach(radius) * scale) + EDGE;
      sprite = this.centred(2 * half, 2 * half, scale, (ctx) => drawFocusRing(ctx, 0, 0, radius));
      remember(this.rings, key, sprite, MAX_BODIES);
    }
    return sprite;
  }

  /** A tempo bubble with its texts, anchored at its top-left corner. */
  bubble(bpm: number, detail: string, scale: number): Sprite {
    const tempo = Math.round(bpm);
    const key = tempo + '|' + detail + '|' + scale;
    let sprite = this.bubbles.get(key);
    if (sprite) {
      // Most recently used last, so the oldest is the one let go.
      this.bubbles.delete(key);
      this.bubbles.set(key, sprite);
      return sprite;
    }
    const width = Math.ceil(BUBBLE_WIDTH * scale) + 2 * EDGE;
    const height = Math.ceil(BUBBLE_HEIGHT * scale) + 2 * EDGE;
    let surface: Surface;
    if (this.bubbles.size >= MAX_BUBBLES) {
      const [oldest, old] = this.bubbles.entries().next().value as [string, Sprite];
      this.bubbles.delete(oldest);
      surface = old.surface;
      resizeSurface(surface, width, height);
    } else {
      surface = this.makeSurface(width, height, false);
    }
    surface.ctx.setTransform(scale, 0, 0, scale, EDGE, EDGE);
    drawBubbleAt(surface.ctx, 0, 0, tempo, detail);
    sprite = { surface, originX: EDGE, originY: EDGE };
    this.bubbles.set(key, sprite);
    return sprite;
  }

  /**
   * One part of the shading of a ball of radius rn by a neighbour of
   * radius ro in direction step `direction` (of CONTACT_DIRECTIONS),
   * clipped to the shaded ball and anchored at its centre.
   */
  contact(part: ContactPart, rn: number, ro: number, direction: number, scale: number): Sprite {
    const key = part + ':' + rn + ':' + ro + ':' + direction + ':' + scale;
    let sprite = this.contacts.get(key);
    if (sprite) {
      this.contacts.delete(key);
      this.contacts.set(key, sprite);
      return sprite;
    }
    const angle = (2 * Math.PI * direction) / CONTACT_DIRECTIONS;
    const ux = Math.cos(angle);
    const uy = Math.sin(angle);
    const d = contactDisc(part, rn, ro, ux, uy, this.disc);
    // The part's disc within the ball's box, in whole device pixels.
    const x0 = Math.floor(Math.max(d.x - d.r, -rn) * scale) - EDGE;
    const y0 = Math.floor(Math.max(d.y - d.r, -rn) * scale) - EDGE;
    const x1 = Math.ceil(Math.min(d.x + d.r, rn) * scale) + EDGE;
    const y1 = Math.ceil(Math.min(d.y + d.r, rn) * scale) + EDGE;
    const surface = this.makeSurface(x1 - x0, y1 - y0, false);
    const ctx = surface.ctx;
    ctx.setTransform(scale, 0, 0, scale, -x0, -y0);
    ctx.beginPath();
    ctx.arc(0, 0, rn, 0, 2 * Math.PI);
    ctx.clip();
    drawContactPart(ctx, part, 0, 0, rn, ro, ux, uy);
    sprite = { surface, originX: -x0, originY: -y0 };
    remember(this.contacts, key, sprite, MAX_CONTACTS);
    return sprite;
  }

  /** Lets every sprite go; they are drawn again as they are needed. */
  release(): void {
    for (const map of [this.bodies, this.shadows, this.bubbles, this.contacts]) {
      for (const sprite of map.values()) resizeSurface(sprite.surface, 0, 0);
      map.clear();
    }
  }

  private centred(
    width: number,
    height: number,
    scale: number,
    draw: (ctx: CanvasRenderingContext2D) => void,
  ): Sprite {
    const surface = this.makeSurface(width, height, false);
    const originX = width / 2;
    const originY = height / 2;
    surface.ctx.setTransform(scale, 0, 0, scale, originX, originY);
    draw(surface.ctx);
    return { surface, originX, originY };
  }
}

function remember(map: Map<string, Sprite>, key: string, sprite: Sprite, max: number): void {
  if (map.size >= max) map.delete(map.keys().next().value as string);
  map.set(key, sprite);
}

/**
 * Copies a sprite so that its anchor lands on the device pixel nearest to
 * (x, y); the context's transform must be the identity.
 */
export function blit(ctx: CanvasRenderingContext2D, sprite: Sprite, x: number, y: number): void {
  ctx.drawImage(
    sprite.surface.canvas,
    Math.round(x) - sprite.originX,
    Math.round(y) - sprite.originY,
  );
}
